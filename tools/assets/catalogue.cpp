// The catalogue of generated data files.
#include "tools/assets/catalogue.h"

#include <fstream>
#include <iterator>

#include "lib3d/image/png_writer.h"
#include "tools/assets/cards/card_back.h"
#include "tools/assets/cards/card_faces.h"
#include "tools/assets/sound/card_sounds.h"
#include "tools/assets/sound/music.h"
#include "tools/assets/textures/dialog_textures.h"
#include "tools/assets/textures/logo_images.h"
#include "tools/assets/textures/table_marks.h"
#include "tools/assets/textures/window_icon.h"
#include "tools/assets/texts/html_page.h"
#include "tools/assets/texts/text_tables.h"

namespace assets {

const char* const kBeloteFaceFolders[2] = {"data/cards/classic/francais", "data/cards/classic/anglais"};
const char* const kTarotFaceFolders[2] = {"data/cards/tarot/default/francais", "data/cards/tarot/default/anglais"};

namespace {

enum class Pixels { kRgb, kRgba };

// Rows filtered by "Up": as small as Paeth on the card faces, and best on the textures that
// repeat their rows.
bool EncodePicture(const Canvas& picture, Pixels kind, std::vector<uint8_t>* bytes) {
  const int channels = kind == Pixels::kRgb ? 3 : 4;
  const std::vector<uint8_t> pixels = kind == Pixels::kRgb ? picture.ToRgb8() : picture.ToRgba8();
  return EncodePng(pixels.data(), picture.Width(), picture.Height(), channels, 2, bytes);
}

DataFile Picture(std::string path, Pixels kind, std::function<Canvas()> draw) {
  return {std::move(path), [kind, draw](std::vector<uint8_t>* bytes) { return EncodePicture(draw(), kind, bytes); }};
}

DataFile Sound(std::string path, std::function<Audio()> make) {
  return {std::move(path), [make](std::vector<uint8_t>* bytes) {
            *bytes = EncodeWav(make());
            return true;
          }};
}

DataFile Copy(std::string path, std::string source) {
  return {std::move(path), [source](std::vector<uint8_t>* bytes) {
            std::ifstream in(source, std::ios::binary);
            if (!in) return false;
            bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return !bytes->empty();
          }};
}

DataFile Text(std::string path, std::function<bool(std::string*)> make) {
  return {std::move(path), [make](std::vector<uint8_t>* bytes) {
            std::string text;
            if (!make(&text)) return false;
            bytes->assign(text.begin(), text.end());
            return true;
          }};
}

}  // namespace

std::vector<DataFile> ClientDataFiles(const std::string& fontFolder) {
  std::vector<DataFile> files;
  // Card faces: every set twice, since court cards carry the language's letters.
  const IndexLanguage languages[2] = {IndexLanguage::kFrench, IndexLanguage::kEnglish};
  for (int l = 0; l < 2; ++l) {
    const IndexLanguage language = languages[l];
    for (const CardSpec& card : BeloteCards())
      files.push_back(Picture(std::string(kBeloteFaceFolders[l]) + "/" + card.name + ".png", Pixels::kRgb,
                              [card, language] { return DrawCardFace(card, language); }));
    for (const CardSpec& card : TarotCards())
      files.push_back(Picture(std::string(kTarotFaceFolders[l]) + "/" + card.name + ".png", Pixels::kRgb,
                              [card, language] { return DrawCardFace(card, language); }));
  }
  files.push_back(Picture("data/cards/back/BackCard.png", Pixels::kRgb, DrawCardBack));
  files.push_back(Picture("data/cards/SideCard.png", Pixels::kRgb, DrawCardSide));

  // Table marks and seat plates.
  files.push_back(Picture("data/textures/showcard.png", Pixels::kRgba, DrawBestMoveArrow));
  files.push_back(Picture("data/textures/container.png", Pixels::kRgba, [] { return DrawContainerMark(false); }));
  files.push_back(Picture("data/textures/containerselected.png", Pixels::kRgba, [] { return DrawContainerMark(true); }));
  files.push_back(Picture("data/textures/select.png", Pixels::kRgba, DrawSeatRing));
  for (const SeatPlateNames& set : kSeatPlateNames) {
    for (int seat = 0; seat < kSeatPlateCount; ++seat) {
      const std::string name = set.names[seat];
      files.push_back(Picture(std::string("data/textures/") + kSeatPlateFiles[seat] + "_" + set.language + ".png",
                              Pixels::kRgba, [name] { return DrawSeatPlate(name); }));
    }
  }

  // Dialogs, widgets and the pointer.
  files.push_back(Picture("data/textures/dialog_bar.png", Pixels::kRgb, DrawDialogBar));
  files.push_back(Picture("data/textures/dialog_back.png", Pixels::kRgba, DrawDialogBack));
  files.push_back(Picture("data/textures/dialog.png", Pixels::kRgba, DrawQuestionBack));
  files.push_back(Picture("data/textures/score2.png", Pixels::kRgba, DrawScoreBack));
  files.push_back(Picture("data/textures/dialog_button.png", Pixels::kRgba, [] { return DrawButton(false); }));
  files.push_back(Picture("data/textures/dialog_button_pressed.png", Pixels::kRgba, [] { return DrawButton(true); }));
  files.push_back(Picture("data/textures/dialog_listbox_up.png", Pixels::kRgb, [] { return DrawListArrow(true); }));
  files.push_back(Picture("data/textures/dialog_listbox_down.png", Pixels::kRgb, [] { return DrawListArrow(false); }));
  files.push_back(Picture("data/textures/dialog_listbox_back.png", Pixels::kRgba, DrawListBack));
  files.push_back(Picture("data/textures/dialog_listbox_scroll.png", Pixels::kRgb, DrawListScroll));
  files.push_back(Picture("data/textures/dialog_listbox_select.png", Pixels::kRgba, DrawListSelect));
  files.push_back(Picture("data/textures/pointeur.png", Pixels::kRgba, DrawPointer));

  files.push_back(Picture("data/icon.png", Pixels::kRgba, DrawWindowIcon));

  // The logo intro.
  files.push_back(Picture("data/logo/env.png", Pixels::kRgb, [] { return DrawSphereMap(LogoMetal::kGold); }));
  files.push_back(Picture("data/logo/env1.png", Pixels::kRgb, [] { return DrawSphereMap(LogoMetal::kSilver); }));
  files.push_back(Picture("data/logo/env2.png", Pixels::kRgb, [] { return DrawSphereMap(LogoMetal::kRuby); }));
  files.push_back(Picture("data/logo/light.png", Pixels::kRgb, DrawLightStreaks));
  files.push_back(Picture("data/logo/thunder.png", Pixels::kRgba, DrawBoltStrip));

  // Sounds and music; the music keeps the names the client opens, in WAV form.
  for (int v = 1; v <= 3; ++v) {
    files.push_back(Sound("data/sound/pick" + std::to_string(v) + ".wav", [v] { return PickSound(v); }));
    files.push_back(Sound("data/sound/drop" + std::to_string(v) + ".wav", [v] { return DropSound(v); }));
  }
  files.push_back(Sound("data/sound/melange.wav", ShuffleSound));
  files.push_back(Sound("data/sound/clic.wav", ClickSound));
  files.push_back(Sound("data/sound/musicmenu.zik", MenuMusic));
  files.push_back(Sound("data/sound/musicjeu1.zik", GameMusic));

  // The font under both names the client opens (the console spells it in capitals).
  files.push_back(Copy("data/fonts/vagron.ttf", fontFolder + "/DejaVuSans.ttf"));
  files.push_back(Copy("data/fonts/vagron.TTF", fontFolder + "/DejaVuSans.ttf"));

  for (const char* language : {"fr", "en"}) {
    const std::string code = language;
    files.push_back(Text("data/text_" + code + ".txt", [code](std::string* file) {
      return EncodeTextTable(TextTable(code), file);
    }));
  }
  files.push_back(Text("html/index.html", [](std::string* file) {
    *file = IndexPage();
    return true;
  }));
  return files;
}

}  // namespace assets
