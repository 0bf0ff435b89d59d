// The store scene: the three donation items with their prices and owned counts, the heroine,
// the privacy-policy and legal-notice panels, the thank-you message and the way back.
#include <nlohmann/json.hpp>

#include "core/FadeControllor.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/iap/InAppPurchasing.h"
#include "scenes/Build.h"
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
const Color kCream = Color::FromBytes(255, 247, 236);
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
  return button;
}

// A hidden full-screen panel: a dimmed backdrop that takes presses, and a card.
GameObject* MakePanel(Transform* parent, const std::string& name, Vector2 cardSize, Transform*& card) {
  GameObject* panel = MakeStretched(parent, name);
  panel->AddComponent<Image>()->color = Color{0.1f, 0.05f, 0.08f, 0.6f};
  card = MakeImage(panel->transform(), "Card", {0, 0}, cardSize, kCream)->transform();
  panel->SetActive(false);
  return panel;
}

// The panels' texts, from assets/store/panels.json.
nlohmann::json ReadPanelTexts() {
  std::string path = Application::assetPath() + "/store/panels.json";
  auto text = ReadFileBounded(path, 256 * 1024);
  auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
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

// An item row: the purchase button with the item's name and price, and the owned count beside it.
Button* MakeItem(Transform* parent, int index, Vector2 position, Text*& count) {
  std::string n = std::to_string(index + 1);
  Button* button = MakeButton(parent, "BuyItem" + n, "BuyItem", "", position, {560, 190}, kGold, 44);
  Transform* b = button->transform();
  if (Transform* caption = b->Find("Text")) caption->gameObject()->SetActive(false);
  // The plain labels hold the item name's text key and the price the package writes; the shown
  // labels take the key's text in the game's language and the price in the game's font.
  Text* titleId = MakeLabel(b, "TitleId", kItemKeys[index], {0, 0}, {10, 10}, 10);
  titleId->gameObject()->SetActive(false);
  Text* priceId = MakeLabel(b, "PriceId", "", {0, 0}, {10, 10}, 10);
  priceId->gameObject()->SetActive(false);
  Text* name = Styled(MakeLabel(b, "ItemName", "", {0, 36}, {530, 80}, 44, TextAlignment::Center, kInk), kButton);
  name->raycastTarget = false;
  auto* store = name->gameObject()->AddComponent<StoreStringSet>();
  store->TitleId = titleId;
  Text* price = MakeLabel(b, "ItemPrice", "", {0, -48}, {530, 64}, 40, TextAlignment::Center, kRose);
  price->raycastTarget = false;
  price->gameObject()->AddComponent<PriceStringSet>()->PriceId = priceId;
  auto* iap = button->gameObject()->AddComponent<iap::IAPButton>();
  iap->productId = kProducts[index];
  iap->priceText = priceId;

  Image* badge = MakeImage(parent, "ItemBadge" + n, {position.x + 360, position.y}, {130, 130}, kRose);
  badge->raycastTarget = false;
  count = MakeLabel(badge->transform(), "ItemCount" + n, "0", {0, 0}, {120, 110}, 56, TextAlignment::Center,
                    Color::white());
  count->raycastTarget = false;
  return button;
}

void BuildStore() {
  MakeCamera(kPaper);
  nlohmann::json texts = ReadPanelTexts();

  GameObject* canvas = MakeCanvas("StoreCanvas", 0);
  Transform* root = canvas->transform();
  MakeStretched(root, "Background")->AddComponent<Image>()->sprite = Sprite::Find("title/background.svg");
  KeyLabel(root, "StoreTitle", "sys01", {0, 800}, {900, 130}, 84, kHeading, kRose);
  KeyLabel(root, "StoreNotice", "sys09", {0, 680}, {980, 90}, 38, kBody);

  GameObject* helka = MakeRect(root, "Helka", {-380, 160}, {300, 440});
  Image* body = MakeImage(helka->transform(), "Body", {0, 0}, {300, 440}, Color::white(), "title/heroine.svg");
  body->raycastTarget = false;
  auto* helkaAnime = helka->AddComponent<Animator>();
  helkaAnime->controller = AnimationLibrary::Controller("StoreHeroine");

  auto* sc = GameObject::Create("StoreMain")->AddComponent<StoreMain>();
  sc->ItemCount.resize(3);
  for (int i = 0; i < 3; ++i) {
    Text* count = nullptr;
    sc->ItemsBtn.emplace_back(MakeItem(root, i, {70, 420.0f - i * 240}, count));
    sc->ItemCount[static_cast<size_t>(i)] = count;
  }
  sc->ItemsBtn.emplace_back(KeyButton(root, "Policy_BTN", "Policy_BTN", "policy", {-260, -470}, {460, 120}, kGold, 30));
  Button* tokusho = MakeButton(root, "TokuSho_BTN", "TokuSho_BTN", TextAt(texts, "tokusho", "button"), {260, -470},
                               {460, 120}, kGold, 30);
  if (Transform* caption = tokusho->transform()->Find("Text"))
    Styled(caption->gameObject()->GetComponent<Text>(), kButton);
  sc->ItemsBtn.emplace_back(tokusho);
  sc->ItemsBtn.emplace_back(KeyButton(root, "End_BTN", "End_BTN", "sys08", {0, -680}, {520, 130}, kRose, 48));
  sc->ItemsBtn.emplace_back(KeyButton(root, "Restore_BTN", "Restore_BTN", "sys10", {0, -850}, {520, 110}, kGold, 36));

  GameObject* overlay = MakeCanvas("StorePanels", 5);
  Transform* card = nullptr;
  GameObject* policy = MakePanel(overlay->transform(), "PolicyPanel", {940, 1100}, card);
  KeyLabel(card, "PolicyTitle", "policy", {0, 440}, {860, 110}, 64, kHeading, kRose);
  Text* policyBody = Styled(
      MakeLabel(card, "PolicyBody", PolicyText(texts), {0, 60}, {860, 560}, 34, TextAlignment::Top, kInk), kBody);
  policyBody->raycastTarget = false;
  KeyButton(card, "PolicyClose", "Policy_BTN", "sys08", {0, -430}, {420, 120}, kGold, 44);

  GameObject* legal = MakePanel(overlay->transform(), "TokuShoPanel", {940, 1000}, card);
  Styled(MakeLabel(card, "TokuShoTitle", TextAt(texts, "tokusho", "button"), {0, 400}, {860, 100}, 44,
                   TextAlignment::Center, kRose),
         kHeading);
  Styled(MakeLabel(card, "TokuShoBody", TextAt(texts, "tokusho", "body"), {0, -40}, {860, 700}, 32,
                   TextAlignment::TopLeft, kInk),
         kBody);

  GameObject* thanks = MakePanel(overlay->transform(), "ThanksMessage", {900, 520}, card);
  KeyLabel(card, "ThanksText", "sys20", {0, 0}, {840, 300}, 46, kBody);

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
