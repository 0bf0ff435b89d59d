// The store scene: the three donation items with their prices and owned counts, the heroine,
// the privacy-policy and legal-notice panels, the thank-you message and the way back.
#include <nlohmann/json.hpp>

#include "core/FadeControllor.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/iap/InAppPurchasing.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/BackKey.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"
#include "scenes/Figures.h"
#include "scenes/Scenes.h"
#include "screens/FontAssetArray.h"
#include "screens/SceneComponents.h"
#include "store/StoreMain.h"
#include "story/StringSet.h"

using namespace engine;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kPaper = Color::FromBytes(255, 240, 232);
const Color kRose = Color::FromBytes(255, 122, 162);
const Color kDeepRose = Color::FromBytes(212, 64, 108);
const Color kCream = Color::FromBytes(255, 240, 232);
const Color kGold = Color::FromBytes(255, 210, 90);

// Font styles of the font table.
enum Style { kBody = 0, kButton = 1, kHeading = 2 };

// The three products, in item order.
const char* const kProducts[] = {"com.velmora.game.donation.tea", "com.velmora.game.donation.tartslice",
                                 "com.velmora.game.donation.tart"};
// The item names' text keys.
const char* const kItemKeys[] = {"sys12", "sys13", "sys14"};

// Reveals the store with the arrival fade.
class StoreArrival : public Component {
 public:
  void Start() override {
    if (StartUp::FSc)
      if (auto* fade = StartUp::FSc->GetComponent<FadeControllor>()) fade->SetFade(FadeControllor::kArrive);
  }
};

// A label in the font of its style and the current language.
Text* Styled(Text* label, Style style) {
  label->gameObject()->AddComponent<AutoFontSetting>()->Font_no = style;
  return label;
}

// A label showing the system text of a key.
Text* KeyLabel(Transform* parent, const std::string& name, const std::string& key, Vector2 position, Vector2 size,
               float fontSize, Style style, Color color = kInk) {
  Text* label = MakeLabel(parent, name, "", position, size, fontSize, TextAlignment::Center, color);
  label->gameObject()->AddComponent<StringSet>()->ID_Name = key;
  return Styled(label, style);
}

// A button whose caption is a system text.
Button* KeyButton(Transform* parent, const std::string& name, const std::string& tag, const std::string& key,
                  Vector2 position, Vector2 size, Color color, float fontSize = 44) {
  Button* button = MakeButton(parent, name, tag, "", position, size, color, fontSize);
  if (Transform* caption = button->transform()->Find("Text")) {
    caption->gameObject()->AddComponent<StringSet>()->ID_Name = key;
    Styled(caption->gameObject()->GetComponent<Text>(), kButton);
  }
  StyleButton(button, color == kRose ? ButtonFace::Pink : ButtonFace::Gold);
  return button;
}

// A hidden full-screen panel: a dimmed backdrop that takes presses, and a drawn card.
GameObject* MakePanel(Transform* parent, const std::string& name, Vector2 cardSize, const std::string& art,
                      Transform*& card) {
  GameObject* panel = MakeStretched(parent, name);
  panel->AddComponent<Image>()->color = Color{0.1f, 0.05f, 0.08f, 0.6f};
  card = MakeCard(panel->transform(), "Card", {0, 0}, cardSize, art)->transform();
  panel->SetActive(false);
  return panel;
}

// A card's title on its rose header band, shrunk to fit it.
Text* CardTitle(Text* label) {
  label->gameObject()->AddComponent<FitWidth>();
  return label;
}

// A long text in the card's well, broken into lines that fit it.
Text* CardBody(Text* label) {
  label->raycastTarget = false;
  label->gameObject()->AddComponent<WrapToWidth>();
  return label;
}

// The panels' texts, from assets/store/panels.json.
nlohmann::json ReadPanelTexts() {
  std::string path = Application::assetPath() + "/store/panels.json";
  auto text = ReadFileBounded(path, 256 * 1024);
  auto j = text ? ParseJson(*text, path) : nlohmann::json();
  if (!j.is_object()) Log::Error("Store: cannot read " + path);
  return j.is_object() ? j : nlohmann::json::object();
}

std::string TextAt(const nlohmann::json& j, const char* group, const std::string& key) {
  if (!j.contains(group) || !j[group].is_object() || !j[group].contains(key) || !j[group][key].is_string()) return "";
  return j[group][key].get<std::string>();
}

// The policy text in the language of the global state (column names of the text tables).
std::string PolicyText(const nlohmann::json& j) {
  static const char* kColumns[] = {"ja", "en", "zh-Hant", "zh-Hans", "ko", "fr"};
  PublicValeSc* state = GlobalState();
  int column = state ? state->LanguageColumn() : 1;
  std::string text = TextAt(j, "policy", kColumns[column >= 0 && column < 6 ? column : 1]);
  return text.empty() ? TextAt(j, "policy", "en") : text;
}

// The drawn pictures of the three items.
const char* const kItemIcons[] = {"ui/icon_tea.svg", "ui/icon_tart_slice.svg", "ui/icon_tart.svg"};

// An item card: the purchase button with the item's picture, name and price, and the owned count
// on a heart beside it.
Button* MakeItem(Transform* parent, int index, Vector2 position, Text*& count) {
  std::string n = std::to_string(index + 1);
  const Vector2 size{760, 200};
  Button* button = MakeButton(parent, "BuyItem" + n, "BuyItem", "", position, size, kGold, 44);
  if (auto* face = button->gameObject()->GetComponent<Image>()) {
    face->sprite = Sprite::Find("ui/item_card.svg");
    face->color = Color::white();
  }
  Transform* b = button->transform();
  if (Transform* caption = b->Find("Text")) caption->gameObject()->SetActive(false);
  MakeImage(b, "ItemIcon", {-280, 6}, {150, 150}, Color::white(), kItemIcons[index])->raycastTarget = false;
  // The plain labels hold the item name's text key and the price the package writes; the shown
  // labels take the key's text in the game's language and the price in the game's font.
  Text* titleId = MakeLabel(b, "TitleId", kItemKeys[index], {0, 0}, {10, 10}, 10);
  titleId->gameObject()->SetActive(false);
  Text* priceId = MakeLabel(b, "PriceId", "", {0, 0}, {10, 10}, 10);
  priceId->gameObject()->SetActive(false);
  Text* name = Styled(MakeLabel(b, "ItemName", "", {90, 34}, {470, 76}, 46, TextAlignment::Center, kInk), kButton);
  name->raycastTarget = false;
  name->gameObject()->AddComponent<FitWidth>();
  auto* store = name->gameObject()->AddComponent<StoreStringSet>();
  store->TitleId = titleId;
  Text* price = MakeLabel(b, "ItemPrice", "", {90, -44}, {470, 64}, 44, TextAlignment::Center, kDeepRose);
  price->raycastTarget = false;
  price->gameObject()->AddComponent<PriceStringSet>()->PriceId = priceId;
  auto* iap = button->gameObject()->AddComponent<iap::IAPButton>();
  iap->productId = kProducts[index];
  iap->priceText = priceId;

  Image* badge = MakeImage(parent, "ItemBadge" + n, {position.x + 430, position.y + 4}, {150, 150}, Color::white(),
                           "ui/badge.svg");
  badge->raycastTarget = false;
  count =
      MakeLabel(badge->transform(), "ItemCount" + n, "0", {0, 4}, {110, 90}, 54, TextAlignment::Center, Color::white());
  count->raycastTarget = false;
  count->gameObject()->AddComponent<FitWidth>();
  return button;
}

// A picture drawn in the world, under the store's canvas.
SpriteRenderer* WorldPicture(const std::string& name, const std::string& art, Vector3 at, int order) {
  GameObject* go = GameObject::Create(name);
  go->transform()->localPosition = at;
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Find(art);
  sr->sortingOrder = order;
  return sr;
}

void BuildStore() {
  MakeCamera(kPaper);
  nlohmann::json texts = ReadPanelTexts();

  // The tea house's counter with the heroine behind it, seen from the front as on the title;
  // her clips ("Wait", "Good") move her parts.
  WorldPicture("Background", "store/background.svg", {0, 0, 0}, -100);
  GameObject* helka = GameObject::Create("Helka");
  helka->transform()->localPosition = {0, 430, 0};
  helka->transform()->localScale = {0.44f, 0.44f, 1};
  BuildFigure(helka->transform(), kHeroine, 0);
  auto* helkaAnime = helka->AddComponent<Animator>();
  helkaAnime->controller = AnimationLibrary::Controller("StoreHeroine");
  WorldPicture("Counter", "store/counter.svg", {0, 110, 0}, 40);

  GameObject* canvas = MakeCanvas("StoreCanvas", 0);
  Transform* root = canvas->transform();
  MakeImage(root, "TitleRibbon", {0, 832}, {900, 150}, Color::white(), "battle/ribbon_pink.svg")->raycastTarget = false;
  CardTitle(KeyLabel(root, "StoreTitle", "sys01", {0, 840}, {600, 110}, 72, kHeading, kDeepRose));
  MakeImage(root, "NoticePlate", {0, 702}, {1000, 100}, Color::white(), "ui/plate.svg")->raycastTarget = false;
  KeyLabel(root, "StoreNotice", "sys09", {0, 702}, {920, 80}, 36, kBody, kCream)
      ->gameObject()
      ->AddComponent<FitWidth>();

  auto* sc = GameObject::Create("StoreMain")->AddComponent<StoreMain>();
  sc->ItemCount.resize(3);
  for (int i = 0; i < 3; ++i) {
    Text* count = nullptr;
    sc->ItemsBtn.emplace_back(MakeItem(root, i, {-50, -60.0f - i * 210}, count));
    sc->ItemCount[static_cast<size_t>(i)] = count;
  }
  sc->ItemsBtn.emplace_back(KeyButton(root, "Policy_BTN", "Policy_BTN", "policy", {-250, -660}, {470, 110}, kGold, 34));
  Button* tokusho = MakeButton(root, "TokuSho_BTN", "TokuSho_BTN", TextAt(texts, "tokusho", "button"), {250, -660},
                               {470, 110}, kGold, 34);
  if (Transform* caption = tokusho->transform()->Find("Text"))
    Styled(caption->gameObject()->GetComponent<Text>(), kButton);
  StyleButton(tokusho, ButtonFace::Gold);
  sc->ItemsBtn.emplace_back(tokusho);
  sc->ItemsBtn.emplace_back(KeyButton(root, "End_BTN", "End_BTN", "sys08", {0, -792}, {520, 124}, kRose, 50));
  sc->ItemsBtn.back()->gameObject()->AddComponent<BackKey>();
  sc->ItemsBtn.emplace_back(KeyButton(root, "Restore_BTN", "Restore_BTN", "sys10", {0, -906}, {480, 96}, kGold, 34));

  // The panels: a rose-banded card each, a long text in a well that reads as a scrolling page.
  GameObject* overlay = MakeCanvas("StorePanels", 5);
  Transform* card = nullptr;
  GameObject* policy = MakePanel(overlay->transform(), "PolicyPanel", {940, 1240}, "card_policy", card);
  CardTitle(KeyLabel(card, "PolicyTitle", "policy", {-6, 548}, {640, 100}, 60, kHeading, Color::white()));
  CardBody(
      Styled(MakeLabel(card, "PolicyBody", PolicyText(texts), {-30, 18}, {760, 780}, 36, TextAlignment::TopLeft, kInk),
             kBody));
  MakeCloseButton(card, "PolicyCross", "Policy_BTN", {392, 548}, 96);
  KeyButton(card, "PolicyClose", "Policy_BTN", "sys08", {-6, -520}, {420, 116}, kGold, 46)
      ->gameObject()
      ->AddComponent<BackKey>();

  // Any press closes the legal notice; its button says so.
  GameObject* legal = MakePanel(overlay->transform(), "TokuShoPanel", {940, 1000}, "card_legal", card);
  CardTitle(Styled(MakeLabel(card, "TokuShoTitle", TextAt(texts, "tokusho", "button"), {-6, 428}, {640, 100}, 52,
                             TextAlignment::Center, Color::white()),
                   kHeading));
  CardBody(Styled(MakeLabel(card, "TokuShoBody", TextAt(texts, "tokusho", "body"), {-30, 10}, {760, 560}, 34,
                            TextAlignment::TopLeft, kInk),
                  kBody));
  MakeCloseButton(card, "TokuShoCross", "Untagged", {392, 428}, 96);
  KeyButton(card, "TokuShoClose", "Untagged", "sys08", {-6, -400}, {420, 116}, kGold, 46)
      ->gameObject()
      ->AddComponent<BackKey>();

  // Any press closes the thanks; the heroine cheers when it goes.
  GameObject* thanks = MakePanel(overlay->transform(), "ThanksMessage", {900, 640}, "card_thanks", card);
  for (int i = 0; i < 3; ++i)
    MakeImage(card, "ThanksIcon" + std::to_string(i + 1), {-130.0f + i * 130, 236}, {120, 120}, Color::white(),
              kItemIcons[i])
        ->raycastTarget = false;
  CardBody(KeyLabel(card, "ThanksText", "sys20", {-6, -10}, {780, 220}, 46, kBody));
  KeyButton(card, "ThanksClose", "Untagged", "sys08", {-6, -210}, {400, 110}, kRose, 46)
      ->gameObject()
      ->AddComponent<BackKey>();

  sc->PolicyObject = policy;
  sc->TokuShoObject = legal;
  sc->ThanksMessage = thanks;
  sc->HelkaAnime = helkaAnime;
  // The package calls the store's handlers when a purchase of an item completes.
  for (int i = 0; i < 3; ++i) {
    auto* iap = sc->ItemsBtn[static_cast<size_t>(i)]->gameObject()->GetComponent<iap::IAPButton>();
    Ref<StoreMain> store(sc);
    iap->onPurchaseComplete.Connect(sc, [store, i](const iap::Product&) {
      if (!store) return;
      if (i == 0) store->PurchaseItem1_OK();
      if (i == 1) store->PurchaseItem2_OK();
      if (i == 2) store->PurchaseItem3_OK();
    });
  }
  GameObject::Create("StoreArrival")->AddComponent<StoreArrival>();
}

}  // namespace

void RegisterStoreScene() { SceneManager::Register("Store", BuildStore); }

}  // namespace scenes
