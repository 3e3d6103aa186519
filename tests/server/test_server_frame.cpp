// The server's frame reader (never null: EXIT on a broken connection) and writer (texts mended
// for the client's split, dead connections given up) over real sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/client_record.h"
#include "common/protocol.h"
#include "server/server_frame.h"
#include "tests/server/server_harness.h"
#include "tests/sys/socket_pair.h"

namespace {

void SendRaw(SOCKET s, const std::string& bytes) {
  ASSERT_EQ(SendAll(s, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
}

std::vector<std::string> Params(const Message& m) {
  std::vector<std::string> out;
  for (int i = 0; i < m.GetCount(); ++i) out.push_back(m.GetString(i));
  return out;
}

}  // namespace

TEST(ServerFrameReader, BrokenFramesReadAsExit) {
  struct Case {
    const char* why;
    std::string bytes;
    bool closeAfter;
  } cases[] = {
      {"closed peer", "", true},
      {"zero length", LengthBytes(0), false},
      {"negative length", LengthBytes(-5), false},
      {"absurd length", LengthBytes(1 << 30), false},
      {"close in the length", std::string("\x05\x00", 2), true},
      {"close in the text", LengthBytes(50) + "500|3|2", true},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    SendRaw(pair.a, c.bytes);
    if (c.closeAfter) SocketPair::Close(pair.a);
    ServerFrameReader reader(pair.b);
    const Message* m = &reader.Read();
    ASSERT_TRUE(m) << c.why;
    EXPECT_EQ(m->GetType(), EXIT) << c.why;
    EXPECT_EQ(m->GetCount(), 0) << c.why;
    // Whatever follows a broken frame is no frame: the connection stays read as lost.
    if (!c.closeAfter) SendRaw(pair.a, Frame("503|0"));
    EXPECT_TRUE(reader.FrameBuffered()) << c.why;
    EXPECT_EQ(reader.Read().GetType(), EXIT) << c.why;
  }
}

TEST(ServerFrameReader, LongFramesAndHugeCountsStayBounded) {
  SocketPair pair;
  ServerFrameReader reader(pair.b);
  // 5,000 bytes of text: the first 2,048 are parsed, the rest drained, and the next frame is whole.
  std::string text = "502|2|0|" + std::string(4992, 'x');
  SendRaw(pair.a, Frame(text));
  SendRaw(pair.a, Frame("500|3|2|3|-1"));
  // A count of two thousand million from a short frame: a few empty parameters, not billions.
  SendRaw(pair.a, Frame("503|2000000000|a"));
  const Message* m = &reader.Read();
  EXPECT_EQ(m->GetType(), MESSAGE);
  ASSERT_EQ(m->GetCount(), 2);
  EXPECT_EQ(std::string(m->GetString(1)).size(), 2048u - 8);
  m = &reader.Read();
  EXPECT_EQ(m->GetType(), ACTION);
  EXPECT_EQ(Params(*m), (std::vector<std::string>{"2", "3", "-1"}));
  m = &reader.Read();
  EXPECT_EQ(m->GetType(), MOVE_END);
  EXPECT_LE(m->GetCount(), 2048);
  EXPECT_STREQ(m->GetString(0), "a");
}

// The buffered reader against the plain frame reader, which takes each frame with exact receives,
// on the same streams: short and long frames and huge counts, ended by the peer's close, a broken
// length, a cut frame or a text without a type, the bytes arriving in pieces of any size. Where the
// plain reader stops, the buffered one reads EXIT.
TEST(ServerFrameReader, CutsTheFramesThePlainReaderCuts) {
  const auto describe = [](const Message& m) {
    std::string d = std::to_string(m.GetType());
    for (int i = 0; i < m.GetCount(); i++) d += std::string("|") + m.GetString(i);
    return d;
  };
  std::mt19937 random(7);
  for (int stream = 0; stream < 80; stream++) {
    std::string bytes;
    const int frames = 1 + static_cast<int>(random() % 40);
    for (int f = 0; f < frames; f++) {
      switch (random() % 4) {
        case 0: bytes += Frame("503|0"); break;
        case 1: bytes += Frame("500|3|2|" + std::to_string(random() % 9) + "|" + std::to_string(random() % 32)); break;
        case 2: bytes += Frame("502|2|0|" + std::string(1000 + random() % 9000, 'x')); break;
        default: bytes += Frame("503|2000000000|a|b"); break;
      }
    }
    const char* endings[] = {"", "broken length", "cut frame", "no type"};
    switch (stream % 4) {
      case 1: bytes += LengthBytes(stream % 8 == 1 ? 0 : -7); break;
      case 2: bytes += Frame("500|3|2|1|4").substr(0, 9); break;
      case 3: bytes += Frame("||") + Frame("503|0"); break;
      default: break;
    }
    const auto feed = [&bytes](SOCKET to, std::vector<size_t> cuts) {
      cuts.push_back(bytes.size());
      for (size_t i = 0; i + 1 < cuts.size(); i++) {
        SendRaw(to, bytes.substr(cuts[i], cuts[i + 1] - cuts[i]));
        if (i % 4 == 3) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      closesocket(to);
    };
    std::vector<std::string> plain, buffered;
    {
      SocketPair pair;
      std::thread writer(feed, pair.a, std::vector<size_t>{0});
      pair.a = INVALID_SOCKET;
      while (Message* m = ReadMessageFrame(pair.b, ServerFrameKeptSize)) {
        plain.push_back(describe(*m));
        delete m;
      }
      writer.join();
    }
    {
      SocketPair pair;
      std::vector<size_t> cuts;
      for (size_t at = 0; at < bytes.size(); at += 1 + random() % 3000) cuts.push_back(at);
      std::thread writer(feed, pair.a, cuts);
      pair.a = INVALID_SOCKET;
      ServerFrameReader reader(pair.b);
      for (;;) {
        const Message* m = &reader.Read();
        if (m->GetType() == EXIT && m->GetCount() == 0) break;
        buffered.push_back(describe(*m));
      }
      writer.join();
    }
    EXPECT_EQ(buffered, plain) << "stream " << stream << " ending " << endings[stream % 4];
  }
}

TEST(ServerWrite, TextsAreMendedForTheClientSplit) {
  SocketPair pair;
  ClientRecord client;
  client.socket = pair.a;
  Message m;
  m.SetType(DIALOG_BOX);
  for (const char* p : {"1", "a|b", "", "2", ""}) m.AddString(p);
  ASSERT_EQ(ServerWrite(&client, m), 0);
  std::unique_ptr<Message> back(Message::Read(pair.b));
  ASSERT_TRUE(back);
  // '|' would split a text in two and an empty text in the middle would vanish: both shift the
  // later parameters. The last one may stay empty.
  EXPECT_EQ(Params(*back), (std::vector<std::string>{"1", "a/b", " ", "2", ""}));
}

TEST(ServerWrite, OverlongMessageIsRefusedAndTheConnectionLives) {
  SocketPair pair;
  ClientRecord client;
  client.socket = pair.a;
  Message big;
  big.SetType(SCORE_BOX);
  big.AddString(std::string(4100, 'y').c_str());
  EXPECT_EQ(ServerWrite(&client, big), -1);
  EXPECT_FALSE(client.dead);
  Message fits;
  fits.SetType(SCORE_BOX);
  fits.AddString(std::string(4096 - 1 - 9, 'z').c_str());  // "5006|1|" + text + NUL = 4,096
  EXPECT_EQ(ServerWrite(&client, fits), 0);
  std::unique_ptr<Message> back(Message::Read(pair.b));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->GetString(0)).size(), 4096u - 1 - 9);
}

// A frame whose text with its NUL fills the client's buffer exactly goes, one a byte longer is
// refused, sent at once or held in a batch; nothing of a refused one reaches the client.
TEST(ServerWrite, AFrameAsLongAsTheBufferGoesAndOneByteMoreDoesNot) {
  for (const bool batched : {false, true}) {
    for (const int over : {0, 1}) {
      SocketPair pair;
      ClientRecord client;
      client.socket = pair.a;
      Message m;
      m.SetType(SCORE_BOX);
      m.AddString("");
      const int prefix = ServerFrameTextSize(m);  // "type|1|" and the NUL
      m.ClearParams();
      m.AddString(std::string(static_cast<size_t>(ServerFrameBufferSize - prefix + over), 'z').c_str());
      ASSERT_EQ(ServerFrameTextSize(m), ServerFrameBufferSize + over);
      Message after;
      after.SetType(MIX);
      after.AddInt(7);
      {
        std::unique_ptr<ServerFrameBatch> batch(batched ? new ServerFrameBatch : nullptr);
        EXPECT_EQ(ServerWrite(&client, m), over ? -1 : 0) << "batched " << batched << ", over by " << over;
        EXPECT_EQ(ServerWrite(&client, after), 0);
      }
      EXPECT_FALSE(client.dead);
      std::unique_ptr<Message> back(Message::Read(pair.b));
      ASSERT_TRUE(back);
      if (!over) {
        EXPECT_EQ(std::string(back->GetString(0)).size(), static_cast<size_t>(ServerFrameBufferSize - prefix));
        back.reset(Message::Read(pair.b));
        ASSERT_TRUE(back);
      }
      EXPECT_EQ(back->GetType(), MIX) << "batched " << batched << ", over by " << over;
      EXPECT_EQ(back->GetInt(0), 7);
    }
  }
}

TEST(ServerWrite, DeadConnectionsAreGivenUp) {
  {
    SocketPair pair;
    ClientRecord client;
    client.socket = pair.a;
    SocketPair::Close(pair.b);
    Message m;
    m.SetType(MIX);
    m.AddInt(0);
    EXPECT_EQ(ServerWrite(&client, m), -1);  // no SIGPIPE: the test goes on
    EXPECT_TRUE(client.dead);
    EXPECT_EQ(ServerWrite(&client, m), -1);
  }
  {
    // A peer that never reads: once the buffers are full the frame is not taken in time, the
    // connection is marked dead and shut down, so its own reader sees EXIT.
    SocketPair pair;
    ClientRecord client;
    client.socket = pair.a;
    Message m;
    m.SetType(MESSAGE);
    m.AddString(std::string(3000, 'q').c_str());
    const auto start = std::chrono::steady_clock::now();
    int written = 0;
    while (ServerWrite(&client, m) == 0 && written < 100000) written++;
    EXPECT_TRUE(client.dead);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ServerSendTimeoutMs + 2000));
    const Message* last = nullptr;
    ServerFrameReader reader(pair.a);
    for (int i = 0; i <= written + 1; i++) {
      last = &reader.Read();
      if (last->GetType() == EXIT) break;
    }
    EXPECT_EQ(last->GetType(), EXIT);
  }
}

TEST(ServerFrameBatch, FramesWaitUntilTheFlushThenArriveInOrder) {
  SocketPair one, two;
  ClientRecord first, second;
  first.socket = one.a;
  second.socket = two.a;
  auto Write = [](ClientRecord* client, int type, int value) {
    Message m;
    m.SetType(type);
    m.AddInt(value);
    return ServerWrite(client, m);
  };
  {
    ServerFrameBatch batch;
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(Write(&first, MOVE_CARD, i), 0);
      EXPECT_EQ(Write(&second, MIX, i), 0);
    }
    Message big;
    big.SetType(SCORE_BOX);
    big.AddString(std::string(4100, 'y').c_str());
    EXPECT_EQ(ServerWrite(&first, big), -1);  // refused at once, the batch goes on
    EXPECT_EQ(WaitReadable(one.b, 50), 0) << "nothing leaves before the flush";
    batch.Flush();
    EXPECT_EQ(Write(&first, CURRENT_PLAYER, 9), 0);
  }  // the end of the batch sends the rest
  for (int i = 0; i < 3; i++) {
    std::unique_ptr<Message> m(Message::Read(one.b));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetType(), MOVE_CARD);
    EXPECT_EQ(m->GetInt(0), i);
    m.reset(Message::Read(two.b));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetType(), MIX);
    EXPECT_EQ(m->GetInt(0), i);
  }
  std::unique_ptr<Message> last(Message::Read(one.b));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->GetType(), CURRENT_PLAYER);
  // Outside a batch a frame leaves at once again.
  EXPECT_EQ(Write(&second, MIX, 7), 0);
  EXPECT_EQ(WaitReadable(two.b, 1000), 1);
}

// A burst's bytes are those of the same messages written one by one, sent at once or held in a
// batch between other frames; a frame longer than the client takes is refused alone.
TEST(ServerFrameBurst, SendsTheBytesOfItsMessagesWrittenOneByOne) {
  struct Case { std::vector<int> numbers; bool fits; };
  const Case frames[] = {
      {{}, true},
      {{0}, true},
      {{-1, INT_MIN, INT_MAX}, true},
      {{31, 4, 7, 300, 1, 65535}, true},
      {std::vector<int>(340, INT_MIN), true},    // "501|340" and 340 times "|-2147483648": 4,088 bytes
      {std::vector<int>(341, INT_MIN), false},   // 4,100 bytes: longer than the client takes
      {{5}, true},
  };
  for (const bool batched : {false, true}) {
    SocketPair burstPair, onePair;
    ClientRecord burstClient, oneClient;
    burstClient.socket = burstPair.a;
    oneClient.socket = onePair.a;
    const Message around(CURRENT_PLAYER, 1, "2");
    ServerFrameBurst burst(3);
    EXPECT_TRUE(burst.Empty());
    for (const Case& f : frames)
      EXPECT_EQ(burst.AddNumbers(MOVE_CARD, f.numbers.data(), static_cast<int>(f.numbers.size())), f.fits);
    {
      std::unique_ptr<ServerFrameBatch> batch(batched ? new ServerFrameBatch : nullptr);
      ASSERT_EQ(ServerWrite(&burstClient, around), 0);
      ASSERT_EQ(ServerWrite(&burstClient, burst), 0);
      ASSERT_EQ(ServerWrite(&burstClient, ServerFrameBurst(0)), 0);  // an empty burst writes nothing
      ASSERT_EQ(ServerWrite(&burstClient, around), 0);
      ASSERT_EQ(ServerWrite(&oneClient, around), 0);
      for (const Case& f : frames) {
        Message m;
        m.SetType(MOVE_CARD);
        for (int n : f.numbers) m.AddInt(n);
        EXPECT_EQ(ServerWrite(&oneClient, m), f.fits ? 0 : -1);
      }
      ASSERT_EQ(ServerWrite(&oneClient, around), 0);
    }
    EXPECT_FALSE(burstClient.dead);
    SocketPair::Close(burstPair.a);
    SocketPair::Close(onePair.a);
    const auto everything = [](SOCKET s) {
      std::string bytes;
      char byte;
      while (ReceiveAll(s, &byte, 1) == 1) bytes += byte;
      return bytes;
    };
    const std::string oneByOne = everything(onePair.b);
    EXPECT_GT(oneByOne.size(), 4088u);
    EXPECT_EQ(everything(burstPair.b), oneByOne) << "batched " << batched;
  }
}

TEST(ServerFrameBatch, AFailedFlushGivesTheConnectionUp) {
  SocketPair gone, alive;
  ClientRecord lost, kept;
  lost.socket = gone.a;
  kept.socket = alive.a;
  SocketPair::Close(gone.b);
  Message m;
  m.SetType(MIX);
  m.AddInt(0);
  {
    ServerFrameBatch batch;
    EXPECT_EQ(ServerWrite(&lost, m), 0);
    EXPECT_EQ(ServerWrite(&kept, m), 0);
  }
  EXPECT_TRUE(lost.dead);
  EXPECT_TRUE(lost.outbox.empty());
  EXPECT_EQ(ServerWrite(&lost, m), -1);
  EXPECT_FALSE(kept.dead);
  std::unique_ptr<Message> back(Message::Read(alive.b));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetType(), MIX);
}

TEST(ServerFrameReader, BufferedOnlyWhatEarlierReceivesBrought) {
  struct Case {
    const char* why;
    std::string after;  // sent with a MOVE_END, in the same send
    bool buffered;
  } cases[] = {
      {"nothing after it", "", false},
      {"part of the next length", std::string("\x07\x00", 2), false},
      {"part of the next text", Frame("500|3|2|1|4").substr(0, 9), false},
      {"a whole next frame", Frame("500|3|2|1|4"), true},
      {"a whole next frame and part of another", Frame("500|3|2|1|4") + Frame("503|0").substr(0, 3), true},
      {"zero length", LengthBytes(0), true},
      {"negative length", LengthBytes(-3), true},
      {"absurd length", LengthBytes(1 << 30), true},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    ServerFrameReader reader(pair.b);
    SendRaw(pair.a, Frame("503|0") + c.after);
    EXPECT_EQ(reader.Read().GetType(), MOVE_END) << c.why;
    EXPECT_EQ(reader.FrameBuffered(), c.buffered) << c.why;
  }
  // Frames waiting in the socket are not looked for: they are buffered once a read has received
  // them, and a closed peer once a read has found it closed.
  SocketPair pair;
  ServerFrameReader reader(pair.b);
  SendRaw(pair.a, Frame("503|0"));
  EXPECT_EQ(reader.Read().GetType(), MOVE_END);
  SendRaw(pair.a, Frame("500|3|2|1|4") + Frame("503|0"));
  EXPECT_FALSE(reader.FrameBuffered());
  EXPECT_EQ(reader.Read().GetType(), ACTION);
  EXPECT_TRUE(reader.FrameBuffered());
  EXPECT_EQ(reader.Read().GetType(), MOVE_END);
  SocketPair::Close(pair.a);
  EXPECT_FALSE(reader.FrameBuffered());
  EXPECT_EQ(reader.Read().GetType(), EXIT);
  EXPECT_TRUE(reader.FrameBuffered());
  EXPECT_EQ(reader.Read().GetType(), EXIT);
}
