/*
 * Puts a purchase question to the player and passes the answer on. ButItem fills in the message,
 * stores both callbacks and connects the buttons; a click then goes through Answer, which destroys
 * the dialog's object and runs one callback. The answered flag is not reset, so each dialog serves
 * a single answer.
 */
#include "services/payment/FakeStoreDialog.h"

#include "engine/core/Engine.h"

namespace com::zorbel::vornaks {
namespace {
template <class T>
T* PartAt(const engine::Transform* root, const char* path) {
  engine::Transform* part = root->Find(path);
  return part ? part->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

void FakeStoreDialog::Awake() { FindParts(); }

void FakeStoreDialog::FindParts() {
  mDialogTitle = PartAt<engine::Text>(transform(), "DialogPanel/DialogTitle");
  mDialogMessage = PartAt<engine::Text>(transform(), "DialogPanel/DialogMessage");
  mButtonOK = PartAt<engine::Button>(transform(), "DialogPanel/ButtonOK");
  mButtonCancel = PartAt<engine::Button>(transform(), "DialogPanel/ButtonCancel");
}

void FakeStoreDialog::ButItem(const std::string& currentProductID, PaymentCallback successCallback,
                              PaymentCallback failCallback) {
  // Looking the parts up again means ButItem does not depend on Awake having run.
  FindParts();
  std::string message = mDefaultMsg;
  const std::string placeholder = "{@@purchase_id}";
  // The search resumes behind the inserted text: with "gem" put in at position 4 it goes on from
  // 7. An identifier that itself contained the placeholder therefore cannot make the loop endless.
  for (size_t at = message.find(placeholder); at != std::string::npos;
       at = message.find(placeholder, at + currentProductID.size()))
    message.replace(at, placeholder.size(), currentProductID);
  if (mDialogMessage) mDialogMessage->text = message;
  t_successCallback = std::move(successCallback);
  t_failCallback = std::move(failCallback);
  if (connected_) return;
  connected_ = true;
  if (mButtonOK) mButtonOK->onClick.Connect(this, [this] { Answer(true); });
  if (mButtonCancel) mButtonCancel->onClick.Connect(this, [this] { Answer(false); });
}

void FakeStoreDialog::SetTitle(const std::string& title) {
  if (mDialogTitle) mDialogTitle->text = title;
}

void FakeStoreDialog::Answer(bool ok) {
  if (answered_) return;
  answered_ = true;
  // The chosen callback moves into a local before the object is destroyed, so the final call needs
  // none of the dialog's members.
  PaymentCallback callback = ok ? std::move(t_successCallback) : std::move(t_failCallback);
  t_successCallback = nullptr;
  t_failCallback = nullptr;
  engine::Destroy(gameObject());
  if (callback) callback(PaymentCallbackMsg());
}

}  // namespace com::zorbel::vornaks
