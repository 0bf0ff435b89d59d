// The payment demonstration scene "PaymentDemo" and the desktop fake store's dialog template
// "UI/_Vornaks_FakeStoreDialog".
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/ui/BackKey.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"
#include "scenes/Scenes.h"
#include "services/PrivacyCallJava.h"
#include "services/RatingRequestTest.h"
#include "services/payment/FakeStoreDialog.h"
#include "services/payment/PaymentDemoSc.h"
#include "services/payment/VornakPaymentPCStubMgr.h"
#include "store/IAPProductstTable.h"

using namespace engine;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kPaper = Color::FromBytes(246, 240, 252);
const Color kAction = Color::FromBytes(190, 214, 246);

// A panel with a title, a message and OK / Cancel at the child paths the dialog looks for.
GameObject* FakeStoreDialogTemplate() {
  GameObject* root = MakeCanvas("_Vornaks_FakeStoreDialog", 1500);
  Image* backdrop = MakeImage(root->transform(), "Backdrop", {0, 0}, {0, 0}, Color{0, 0, 0, 0.5f});
  // Stretch takes over the rectangle, which is why the backdrop is created with a zero size.
  backdrop->gameObject()->GetComponent<RectTransform>()->Stretch();
  // The game's dialog card: the title on the rose band, the message wrapped below it.
  Image* panel = MakeCard(root->transform(), "DialogPanel", {0, 0}, {900, 620}, "card_dialog");
  // Positions below are relative to the panel, and the children's paths run through DialogPanel,
  // so moving a child to another parent changes the path it is found under.
  Transform* p = panel->transform();
  MakeLabel(p, "DialogTitle", "Fake Store", {-6, 242}, {760, 90}, 56, TextAlignment::Center, Color::white())
      ->gameObject()
      ->AddComponent<FitWidth>();
  MakeLabel(p, "DialogMessage", "", {-6, 40}, {780, 200}, 40, TextAlignment::Center, kInk)
      ->gameObject()
      ->AddComponent<WrapToWidth>();
  StyleButton(MakeButton(p, "ButtonOK", "ButtonOK", "OK", {-200, -190}, {340, 120}), ButtonFace::Pink);
  Button* cancel = MakeButton(p, "ButtonCancel", "ButtonCancel", "Cancel", {200, -190}, {340, 120});
  StyleButton(cancel, ButtonFace::Gold);
  // The back key goes with Cancel and not with OK, so backing out of the dialog counts as a
  // refusal.
  cancel->gameObject()->AddComponent<BackKey>();
  // Added once the children exist, so that nothing it looks up by path is missing.
  root->AddComponent<com::zorbel::vornaks::FakeStoreDialog>();
  return root;
}

// Builds the canvas with PaymentDemoSc on it first, because the button handlers below capture that
// component and the labels it rewrites are handed to it as they are made.
void BuildPaymentDemo() {
  MakeCamera(kPaper);
  GameObject* canvas = MakeCanvas("PaymentDemoCanvas", 0);
  Transform* c = canvas->transform();
  auto* demo = canvas->AddComponent<PaymentDemoSc>();
  MakeLabel(c, "Heading", "Payment demonstration", {0, 860}, {1000, 100}, 60, TextAlignment::Center, kInk);

  const auto& rows = Game::Managers::IAPProductstTable::Data;
  // One button per row of the product table. The row index is the only link between button, label
  // and product, so the loop must follow the table's order.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // Two columns, filled left to right: item 3 is odd, so x is 265, and 3 / 2 = 1 gives y = 700 -
    // 170 = 530. Eight items end at y 115; a ninth would sit at y 20 and run into the action
    // buttons, whose top edge is at 5.
    Vector2 at{i % 2 == 0 ? -265.0f : 265.0f, 700.0f - static_cast<float>(i / 2) * 170};
    Button* b =
        MakeButton(c, "Buy_" + std::to_string(i), "Buy_BTN", "", at, {510, 150}, Color::FromBytes(250, 214, 120), 36);
    // Pushed in loop order, so ItemLabels[i] is the caption of product i; it is empty until the
    // component fills it.
    demo->ItemLabels.push_back(b->gameObject()->GetComponentInChildren<Text>());
    // The index is captured by value because i changes with the loop and is gone when the press
    // comes.
    b->onClick.Connect(demo, [demo, i] { demo->Buy(i); });
  }

  struct Action {
    const char* name;
    const char* caption;
    Vector2 at;
  };
  // The order matters: the handlers below pick buttons by position, made[0] being Restore and
  // made[4] the privacy policy. A new entry also means raising both the size of made and the
  // loop's bound.
  const Action actions[] = {
      {"Restore_BTN", "Restore", {-265, -60}},
      {"Interstitial_BTN", "Interstitial", {265, -60}},
      {"Share_BTN", "Share", {-265, -220}},
      {"Rate_BTN", "Rate", {265, -220}},
      {"Privacy_BTN", "Privacy policy", {-265, -380}},
  };
  Button* made[5] = {};
  for (int i = 0; i < 5; ++i)
    made[i] = MakeButton(c, actions[i].name, actions[i].name, actions[i].caption, actions[i].at, {510, 130}, kAction);
  made[0]->onClick.Connect(demo, [demo] { demo->Restore(); });
  made[1]->onClick.Connect(demo, [demo] { demo->ShowInterstitial(); });
  made[2]->onClick.Connect(demo, [demo] { demo->Share(); });
  // The rating handler lives in a component on the button itself, not in the demo component.
  auto* rating = made[3]->gameObject()->AddComponent<RatingRequestTest>();
  made[3]->onClick.Connect(rating, [rating] { rating->ShowRatingRequest(); });
  // No press handler is connected here; the component is given the button through its field
  // instead.
  made[4]->gameObject()->AddComponent<PrivacyCallJava>()->button = made[4];

  // On other platforms the place beside the privacy button stays empty and FakeStoreLabel is not
  // set here.
  if (Application::platform() == RuntimePlatform::Desktop) {
    Button* fake = MakeButton(c, "FakeStore_BTN", "FakeStore_BTN", "", {265, -380}, {510, 130}, kAction);
    demo->FakeStoreLabel = fake->gameObject()->GetComponentInChildren<Text>();
    fake->onClick.Connect(demo, [demo] { demo->ToggleFakeStore(); });
  }

  demo->StatusText = MakeLabel(c, "PaymentDemoStatus", "", {0, -580}, {1000, 200}, 34, TextAlignment::Center, kInk);
  Button* back = MakeButton(c, "Back_BTN", "Back_BTN", "Back to the title", {0, -820}, {600, 130}, kAction);
  back->onClick.Connect(demo, [] { SceneManager::LoadScene("TitleScene"); });
}

}  // namespace

void RegisterPaymentScenes() {
  // The key is the stub manager's own constant, so the registration and that class cannot drift
  // apart in spelling.
  Engine::RegisterTemplate(com::zorbel::vornaks::VornakPaymentPCStubMgr::kDialogTemplate, FakeStoreDialogTemplate);
  SceneManager::Register("PaymentDemo", BuildPaymentDemo);
}

}  // namespace scenes
