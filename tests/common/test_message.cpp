#include "common/message.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/sys/socket_pair.h"

namespace {
std::string LengthBytes(int32_t length) {
  uint32_t u = static_cast<uint32_t>(length);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

// A frame as it travels: length, text, NUL.
std::string Frame(const std::string& text) {
  return LengthBytes(static_cast<int32_t>(text.size() + 1)) + text + std::string(1, '\0');
}

void SendRaw(SOCKET s, const std::string& bytes) {
  ASSERT_EQ(SendAll(s, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
}

std::string ReceiveRaw(SOCKET s, int count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  EXPECT_EQ(ReceiveAll(s, &bytes[0], count), count);
  return bytes;
}

std::vector<std::string> Params(const Message& m) {
  std::vector<std::string> out;
  for (int i = 0; i < m.GetCount(); ++i) out.push_back(m.GetString(i));
  return out;
}

Message* Build(int type, const std::vector<const char*>& params) {
  Message* m = new Message();
  m->SetType(type);
  for (const char* p : params) m->AddString(p);
  return m;
}
}  // namespace

using Texts = std::vector<std::string>;

TEST(Message, WritesExactFrameBytes) {
  SocketPair pair;
  std::unique_ptr<Message> exit(new Message(850, 0));
  ASSERT_EQ(Message::Write(pair.a, exit.get()), 0);
  EXPECT_EQ(ReceiveRaw(pair.b, 10), std::string("\x06\0\0\0" "850|0\0", 10));

  std::unique_ptr<Message> move(new Message());
  move->SetType(500);
  move->AddInt(2);
  move->AddInt(3);
  move->AddInt(-1);
  ASSERT_EQ(Message::Write(pair.a, move.get()), 0);
  EXPECT_EQ(ReceiveRaw(pair.b, 17), std::string("\x0D\0\0\0" "500|3|2|3|-1\0", 17));
}

TEST(Message, RoundTripKeepsEveryParameterInItsPlace) {
  struct Case { std::vector<const char*> sent; Texts received; const char* why; };
  const Case cases[] = {
      {{}, {}, "no parameters"},
      {{"a", "", "b"}, {"a", " ", "b"}, "an empty text not last travels as one blank"},
      {{"a", ""}, {"a", ""}, "an empty last parameter stays in its place"},
      {{"x|y", "z"}, {"x/y", "z"}, "'|' travels as '/' and splits nothing"},
      {{nullptr, "q"}, {" ", "q"}, "a null text travels as an empty one"},
      {{"-1", "1.5", "\xE9t\xE9"}, {"-1", "1.5", "\xE9t\xE9"}, "Latin-1 bytes pass as they are"},
  };
  SocketPair pair;
  for (const Case& c : cases) {
    std::unique_ptr<Message> sent(Build(77, c.sent));
    ASSERT_EQ(Message::Write(pair.a, sent.get()), 0) << c.why;
    std::unique_ptr<Message> got(Message::Read(pair.b));
    ASSERT_TRUE(got) << c.why;
    EXPECT_EQ(got->GetType(), 77) << c.why;
    EXPECT_EQ(Params(*got), c.received) << c.why;
  }
}

TEST(Message, ReadsMalformedTexts) {
  struct Case { std::string text; bool read; int type; Texts params; const char* why; };
  const Case cases[] = {
      {"850", true, 850, {}, "no count field: no parameters"},
      {"|||7||1|a", true, 7, {"a"}, "leading and repeated separators count as one"},
      {"100|-5|a", true, 100, {}, "a negative count gives none"},
      {"12xyz|2|a", true, 12, {"a", ""}, "leading digits only; a missing field reads empty"},
      {"abc|1|x", true, 0, {"x"}, "a type without digits is 0"},
      {"99999999999|0", true, INT_MAX, {}, "an out-of-range type is clamped"},
      {"", false, 0, {}, "no type field"},
      {"|||", false, 0, {}, "separators only"},
  };
  SocketPair pair;
  for (const Case& c : cases) {
    SendRaw(pair.a, Frame(c.text));
    std::unique_ptr<Message> got(Message::Read(pair.b));
    ASSERT_EQ(got != nullptr, c.read) << c.why;
    if (!got) continue;
    EXPECT_EQ(got->GetType(), c.type) << c.why;
    EXPECT_EQ(Params(*got), c.params) << c.why;
  }
}

TEST(Message, HugeCountIsCappedByTheKeptText) {
  SocketPair pair;
  SendRaw(pair.a, Frame("100|2147483647|a"));
  std::unique_ptr<Message> got(Message::Read(pair.b));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->GetCount(), kClientFrameKeptSize / 2);
  EXPECT_STREQ(got->GetString(0), "a");
  EXPECT_STREQ(got->GetString(got->GetCount() - 1), "");
}

TEST(Message, OverLongFrameKeepsItsStartAndDrainsTheRest) {
  struct Case { int keptSize; int textLength; };
  const Case cases[] = {{2048, 3000}, {2048, 5000}, {kClientFrameKeptSize, 5000},
                        {kClientFrameKeptSize, kFrameLengthLimit - 1}};
  SocketPair pair;
  for (const Case& c : cases) {
    // "9|3|aaaa...": the kept part holds the type, the count and the start of one field.
    std::string text = "9|3|" + std::string(static_cast<size_t>(c.textLength - 4), 'a');
    std::thread writer([&] {
      SendRaw(pair.a, Frame(text));
      SendRaw(pair.a, Frame("850|1|next"));
    });
    std::unique_ptr<Message> first(ReadMessageFrame(pair.b, c.keptSize));
    std::unique_ptr<Message> second(ReadMessageFrame(pair.b, c.keptSize));
    writer.join();
    ASSERT_TRUE(first) << c.textLength;
    EXPECT_EQ(first->GetType(), 9);
    EXPECT_EQ(Params(*first), (Texts{std::string(static_cast<size_t>(c.keptSize - 4), 'a'), "", ""}));
    ASSERT_TRUE(second) << "the rest of the long frame was taken for a length";
    EXPECT_EQ(second->GetType(), 850);
    EXPECT_EQ(Params(*second), Texts{"next"});
  }
}

TEST(Message, ServerFramesArriveWholeAtTheClient) {
  SocketPair pair;
  std::string param(4000, 'p');
  std::unique_ptr<Message> sent(Build(5004, {param.c_str()}));
  std::thread writer([&] { EXPECT_EQ(WriteMessageFrame(pair.a, sent.get(), 4096), 0); });
  std::unique_ptr<Message> got(Message::Read(pair.b));
  writer.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(Params(*got), Texts{param});
}

TEST(Message, BadLengthsAndClosedPeersReadAsLost) {
  const std::string cases[] = {
      LengthBytes(0),
      LengthBytes(-1),
      LengthBytes(INT32_MIN),
      LengthBytes(kFrameLengthLimit + 1),
      LengthBytes(INT32_MAX),
      std::string("\x06\0", 2),               // length cut short
      LengthBytes(6) + "850",                 // text cut short
      LengthBytes(3000) + std::string(2500, 'x'),  // closed while the rest is drained
      "",                                     // closed before anything
  };
  for (const std::string& bytes : cases) {
    SocketPair pair;
    SendRaw(pair.a, bytes);
    SocketPair::Close(pair.a);
    EXPECT_EQ(Message::Read(pair.b), nullptr) << bytes.size();
  }
}

TEST(Message, WriterNeverPassesItsBuffer) {
  SocketPair pair;
  // "1|1|" and the parameter with the NUL: exactly 2,048 bytes fit, one more is refused.
  std::string fits(2048 - 5, 'f'), tooLong(2048 - 4, 't');
  std::unique_ptr<Message> ok(Build(1, {fits.c_str()})), refused(Build(1, {tooLong.c_str()}));
  EXPECT_EQ(Message::Write(pair.a, refused.get()), -1);
  ASSERT_EQ(Message::Write(pair.a, ok.get()), 0);
  // Nothing of the refused message was sent: the next frame on the stream is the one that fits.
  std::unique_ptr<Message> got(Message::Read(pair.b));
  ASSERT_TRUE(got);
  EXPECT_EQ(Params(*got), Texts{fits});

  std::unique_ptr<Message> many(new Message(3, 0));
  for (int i = 0; i < 2100; ++i) many->AddString("");  // an empty parameter not last costs "| "
  EXPECT_EQ(Message::Write(pair.a, many.get()), -1);
  EXPECT_EQ(WriteMessageFrame(pair.a, many.get(), 8192), 0);
  EXPECT_EQ(Message::Write(pair.a, nullptr), -1);
}

TEST(Message, WriteToClosedPeerFails) {
  SocketPair pair;
  SocketPair::Close(pair.b);
  std::unique_ptr<Message> m(new Message(850, 0));
  EXPECT_EQ(Message::Write(pair.a, m.get()), -1);  // and no SIGPIPE ends the test program
}

TEST(Message, LoopbackTcpRoundTrip) {
  SOCKET listener = ListenLoopback(0, 1);
  ASSERT_NE(listener, INVALID_SOCKET);
  int port = SocketLocalPort(listener);
  ASSERT_GT(port, 0);
  SOCKET client = ConnectLoopback(port);
  ASSERT_NE(client, INVALID_SOCKET);
  EXPECT_EQ(SetNoDelay(client), 0);
  SOCKET server = accept(listener, nullptr, nullptr);
  ASSERT_NE(server, INVALID_SOCKET);

  std::unique_ptr<Message> request(new Message(100, 2, "belote", "Jean"));
  ASSERT_EQ(Message::Write(client, request.get()), 0);
  std::unique_ptr<Message> atServer(Message::Read(server));
  ASSERT_TRUE(atServer);
  EXPECT_EQ(atServer->GetType(), 100);
  EXPECT_EQ(Params(*atServer), (Texts{"belote", "Jean"}));

  std::unique_ptr<Message> reply(new Message(101, 0));
  reply->AddInt(-7);
  ASSERT_EQ(WriteMessageFrame(server, reply.get(), 4096), 0);
  std::unique_ptr<Message> atClient(Message::Read(client));
  ASSERT_TRUE(atClient);
  EXPECT_EQ(atClient->GetInt(0), -7);

  closesocket(server);
  EXPECT_EQ(Message::Read(client), nullptr);  // the peer closed: null at once
  closesocket(client);
  closesocket(listener);
}

TEST(Message, NumbersReadFromParameters) {
  struct Case { const char* text; int asInt; float asFloat; };
  const Case cases[] = {
      {"12abc", 12, 12.0f},
      {"abc", 0, 0.0f},
      {"-1", -1, -1.0f},
      {"1.5", 1, 1.5f},
      {"  42", 42, 42.0f},
      {"99999999999", INT_MAX, 99999999999.0f},
      {"-99999999999", INT_MIN, -99999999999.0f},
      {"1e300", 1, FLT_MAX},
      {"-1e300", -1, -FLT_MAX},
  };
  for (const Case& c : cases) {
    Message m(1, 1, c.text);
    EXPECT_EQ(m.GetInt(0), c.asInt) << c.text;
    EXPECT_EQ(m.GetFloat(0), c.asFloat) << c.text;
  }
  Message m(1, 1, "5");
  EXPECT_EQ(m.GetString(-1), nullptr);
  EXPECT_EQ(m.GetString(1), nullptr);
  EXPECT_EQ(m.GetInt(-1), 0);
  EXPECT_EQ(m.GetInt(1), 0);
  EXPECT_EQ(m.GetFloat(1), 0.0f);
}

// The C library's strtol, clamped to the int range, is the reference of every number read.
TEST(Message, DecimalIntegersReadAsTheCLibraryReadsThem) {
  const char* texts[] = {"0", "+5", "-", "+", "--1", "+-1", " - 3", "\t\n\v\f\r 9", "007", "-0", "0x1A",
                         "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
                         "99999999999999999999999999", "-99999999999999999999999999", "12 34", "\xA0" "5", ""};
  for (const char* text : texts) {
    const long reference = std::strtol(text, nullptr, 10);
    const int expected = reference > INT_MAX ? INT_MAX : reference < INT_MIN ? INT_MIN : static_cast<int>(reference);
    EXPECT_EQ(ReadDecimalInt(text), expected) << '"' << text << '"';
  }
}

TEST(Message, IntegersTravelAsPlainDecimalText) {
  struct Case { int value; const char* text; };
  const Case cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {65535, "65535"}, {-300, "-300"},
                        {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  Message m;
  for (const Case& c : cases) m.AddInt(c.value);
  for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
    EXPECT_STREQ(m.GetString(i), cases[i].text);
    EXPECT_EQ(m.GetInt(i), cases[i].value);
  }
}

TEST(Message, FloatsUseTheDotWhateverTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  Message m(1, 2, "1.5", "2,5");
  EXPECT_EQ(m.GetFloat(0), 1.5f);
  EXPECT_EQ(m.GetFloat(1), 2.0f);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Message, BuildsAndClearsParameters) {
  Message none(3, -2, "ignored");
  EXPECT_EQ(none.GetCount(), 0);
  Message m(3, 2, "a", nullptr);
  EXPECT_EQ(Params(m), (Texts{"a", ""}));
  const char* first = m.GetString(0);
  for (int i = 0; i < 100; ++i) m.AddInt(i);
  EXPECT_EQ(m.GetString(0), first);  // a parameter's text stays put while others are added
  EXPECT_EQ(m.AddInt(INT_MIN), 0);
  EXPECT_STREQ(m.GetString(m.GetCount() - 1), "-2147483648");
  m.ClearParams();
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_EQ(m.GetType(), 3);
}

TEST(Message, TextsStayWholeAndInPlaceWhateverTheirCountAndLength) {
  struct Case { int count; size_t length; const char* why; };
  const Case cases[] = {
      {12, 1, "as many as the message holds itself"},
      {13, 1, "one parameter more than it holds itself"},
      {1, 127, "a text that fills its own room with its NUL"},
      {1, 128, "a text one byte too long for its own room"},
      {3, 100, "texts that spill over into a block"},
      {40, 300, "many long texts over growing blocks"},
      {2000, 2, "as many parameters as a long frame carries"},
  };
  for (const Case& c : cases) {
    Message m(4, 0);
    std::vector<std::string> expected;
    std::vector<const char*> places;
    for (int i = 0; i < c.count; ++i) {
      expected.push_back(std::string(c.length, static_cast<char>('a' + i % 26)));
      m.AddString(expected.back().c_str());
      places.push_back(m.GetString(i));
    }
    // A parameter's own text added again is read where it lies, even when the add takes a block.
    m.AddString(m.GetString(0));
    expected.push_back(expected[0]);
    ASSERT_EQ(m.GetCount(), c.count + 1) << c.why;
    EXPECT_EQ(Params(m), expected) << c.why;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(m.GetString(i), places[static_cast<size_t>(i)]) << c.why;
    // Cleared, the message is built again from its own room.
    m.ClearParams();
    m.AddInt(-7);
    m.AddString("x");
    EXPECT_EQ(Params(m), (Texts{"-7", "x"})) << c.why;
  }
}

TEST(Message, TellsWhetherAnyTextMayNeedMending) {
  struct Case { std::vector<const char*> texts; bool mayNeed; const char* why; };
  const Case cases[] = {
      {{}, false, "no parameters"},
      {{"a", "12"}, false, "plain texts"},
      {{"a", "x|y"}, true, "a bar"},
      {{"", "b"}, true, "an empty text"},
      {{nullptr}, true, "a null text is an empty one"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Message> m(Build(1, c.texts));
    m->AddInt(-5);
    EXPECT_EQ(m->MayNeedMending(), c.mayNeed) << c.why;
    m->ClearParams();
    EXPECT_FALSE(m->MayNeedMending()) << c.why << ": cleared";
  }
}

TEST(Message, ToStringDescribesWithinItsBuffer) {
  EXPECT_STREQ(Message(5, 0).ToString(), "Type: 5\n");
  EXPECT_STREQ(Message(5, 2, "a", "bc").ToString(), "Type: 5 Parameters: a bc\n");
  std::string big(3000, 'z');
  Message m(5, 2, big.c_str(), big.c_str());
  std::string text = m.ToString();
  EXPECT_EQ(text.size(), 2047u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.compare(0, 21, "Type: 5 Parameters: z"), 0);
}

namespace {
// What a reader makes of a stream: the messages in order, each as "type:p1,p2,...", then
// "lost" when the stream ends in a refusal or a closed connection.
std::vector<std::string> Described(const std::vector<std::unique_ptr<Message>>& messages, bool lost) {
  std::vector<std::string> out;
  for (const auto& m : messages) {
    std::string line = std::to_string(m->GetType()) + ":";
    for (const std::string& p : Params(*m)) line += p + ",";
    out.push_back(line);
  }
  if (lost) out.push_back("lost");
  return out;
}

// The stream as the blocking reader reads it, the writer closing its end after the bytes.
std::vector<std::string> ReadBlocking(const std::string& stream) {
  SocketPair pair;
  std::thread writer([&] {
    SendRaw(pair.a, stream);
    SocketPair::Close(pair.a);
  });
  std::vector<std::unique_ptr<Message>> messages;
  while (Message* m = ReadMessageFrame(pair.b, kClientFrameKeptSize)) messages.emplace_back(m);
  writer.join();
  return Described(messages, true);
}

// The same stream given in pieces of `piece` bytes, the waiting reader asked after each piece
// until it waits for more; the end closed once every byte is given.
std::vector<std::string> ReadAsItComes(const std::string& stream, size_t piece) {
  SocketPair pair;
  FrameReader reader(kClientFrameKeptSize);
  std::vector<std::unique_ptr<Message>> messages;
  bool lost = false;
  auto drain = [&] {
    for (;;) {
      Message* m = nullptr;
      const FrameReader::Step step = reader.ReadReady(pair.b, &m);
      if (step == FrameReader::Step::kDone) messages.emplace_back(m);
      if (step == FrameReader::Step::kFailed) lost = true;
      if (step != FrameReader::Step::kDone) return;
    }
  };
  for (size_t at = 0; at < stream.size() && !lost; at += piece) {
    SendRaw(pair.a, stream.substr(at, piece));
    drain();
  }
  SocketPair::Close(pair.a);
  if (!lost) drain();
  return Described(messages, lost);
}
}  // namespace

// The waiting reader makes of every stream what the blocking reader makes of it, however its bytes
// come: long frames kept in part and drained, bad lengths and cut frames refused.
TEST(FrameReader, ReadsEveryStreamAsTheBlockingReaderDoes) {
  const std::string longText = "9|2|" + std::string(6000, 'a') + "|b";
  const std::string streams[] = {
      Frame("101|0") + Frame("102|1|belote") + Frame("102|1|tarot") + Frame("103|0"),
      Frame("301|2|1|17") + Frame("420|3|0|1|2"),
      Frame(longText) + Frame("850|1|next"),
      Frame("1|1|x") + LengthBytes(0),
      Frame("1|1|x") + LengthBytes(-5) + Frame("2|0"),
      Frame("1|1|x") + LengthBytes(kFrameLengthLimit + 1),
      Frame("1|1|x") + LengthBytes(30) + "12|1|cut",
      Frame("||") + Frame("3|0"),  // no type field
      std::string("\x02\0", 2),
      "",
  };
  for (const std::string& stream : streams) {
    const std::vector<std::string> expected = ReadBlocking(stream);
    for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}, stream.size() + 1})
      EXPECT_EQ(ReadAsItComes(stream, piece), expected) << "stream of " << stream.size() << " bytes in pieces of " << piece;
  }
}

// A whole frame is taken without a byte of the next one, which the blocking reader then reads;
// nothing arrived yet reads as waiting, and the frame's start alone too.
TEST(FrameReader, TakesNothingPastItsFrame) {
  SocketPair pair;
  FrameReader reader(kClientFrameKeptSize);
  Message* m = nullptr;
  EXPECT_EQ(reader.ReadReady(pair.b, &m), FrameReader::Step::kWaiting);
  SendRaw(pair.a, Frame("301|2|1|42").substr(0, 6));
  EXPECT_EQ(reader.ReadReady(pair.b, &m), FrameReader::Step::kWaiting);
  EXPECT_EQ(m, nullptr);
  SendRaw(pair.a, Frame("301|2|1|42").substr(6) + Frame("420|1|7"));
  ASSERT_EQ(reader.ReadReady(pair.b, &m), FrameReader::Step::kDone);
  std::unique_ptr<Message> reply(m);
  EXPECT_EQ(Params(*reply), (Texts{"1", "42"}));
  std::unique_ptr<Message> next(Message::Read(pair.b));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->GetType(), 420);
  EXPECT_EQ(reader.ReadReady(pair.b, &m), FrameReader::Step::kWaiting);
  SocketPair::Close(pair.a);
  EXPECT_EQ(reader.ReadReady(pair.b, &m), FrameReader::Step::kFailed);
  EXPECT_EQ(reader.ReadReady(pair.b, &m), FrameReader::Step::kFailed) << "a lost connection stays lost";
}
