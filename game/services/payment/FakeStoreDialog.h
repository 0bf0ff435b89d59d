#pragma once
// The desktop store's confirm dialog: "Buy <product> ?" with OK and Cancel. It finds its parts at
// the child paths DialogPanel/DialogTitle, DialogPanel/DialogMessage, DialogPanel/ButtonOK and
// DialogPanel/ButtonCancel; OK calls the success callback and Cancel the failure callback, each
// once with an empty message, and either closes the dialog.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/payment/PaymentTypes.h"

namespace com::zorbel::vornaks {

/// The fake-store dialog (on the root of its template).
class FakeStoreDialog : public engine::Component {
 public:
  /// The message; "{@@purchase_id}" stands for the product identifier.
  static constexpr const char* mDefaultMsg = "Buy {@@purchase_id} ?";

  engine::Ref<engine::Text> mDialogTitle;
  engine::Ref<engine::Text> mDialogMessage;
  engine::Ref<engine::Button> mButtonOK;
  engine::Ref<engine::Button> mButtonCancel;
  PaymentCallback t_successCallback;
  PaymentCallback t_failCallback;

  /// Asks whether to buy the product and keeps the callbacks for the answer.
  void ButItem(const std::string& currentProductID, PaymentCallback successCallback, PaymentCallback failCallback);
  /// Sets the title text.
  void SetTitle(const std::string& title);

  void Awake() override;

 private:
  void FindParts();
  void Answer(bool ok);
  bool connected_ = false;
  bool answered_ = false;
};

}  // namespace com::zorbel::vornaks
