/*
 * Decides whether a received line may be saved, returning a refusal with its text, icon and the
 * field to focus, or nothing when all is in order. The full entry check stops at the first
 * failure, so the order of its tests is the order in which the user is told of them. It hands over
 * to the expiry and amount checks, and the receipt edit shares the amount check. Nothing is shown
 * or stored here.
 */
#include "receiving/inbound_checks.h"

#include <cmath>

#include "platform/desktop.h"
#include "platform/texts.h"

namespace receiving {

std::optional<InboundRefusal> expired_batch_refusal(const QString& reagent_name, const QDateTime& expiry,
                                                    const QDateTime& now) {
  if (platform::is_no_date(expiry)) return std::nullopt;
  // Counted from midnight at the start of the expiry day, so a batch is already expired during
  // that day. At noon on it the difference is 0.5, which the message rounds up to 1 day; noon on
  // the next day gives 1.5, shown as 2.
  const double days = QDateTime(expiry.date(), QTime(0, 0)).msecsTo(now) / 86400000.0;
  if (!(days > platform::kTolerance)) return std::nullopt;
  return InboundRefusal{QStringLiteral("试剂名称[") + reagent_name + QStringLiteral("]已过期[ ") +
                            QString::number(static_cast<qint64>(std::ceil(days))) +
                            QStringLiteral(" ]天,你已设定过期试剂无法入库，若要执行本次入库，请取消〖限定效期〗！"),
                        platform::kIconWarning | platform::kOk, core::kTipTitle, InboundField::Expiry};
}

std::optional<InboundRefusal> validate_inbound_entry(const InboundEntry& e, const QDateTime& now) {
  using F = InboundField;
  const int info = platform::kIconInformation;
  const int warning = platform::kIconWarning;
  // Adds the OK button and the common title, so the checks below name just text, icon and field.
  auto refuse = [](const QString& text, int icon, F field) {
    return std::optional<InboundRefusal>(InboundRefusal{text, icon | platform::kOk, core::kTipTitle, field});
  };
  if (!e.reagent_picked)
    return refuse(QStringLiteral("请在检索列表中选择入库试剂后方可进行〖试剂入库操作〗！"), info, F::None);
  if (!e.supplier_chosen)
    return refuse(QStringLiteral("供应商不能为空，请选择供应商后再进行〖试剂入库操作〗！"), info, F::Supplier);
  if (e.invoice_number.isEmpty())
    return refuse(QStringLiteral("发票号不能为空，请填写试剂后再进行〖试剂入库操作〗！"), info, F::Invoice);
  if (e.reagent_name.isEmpty())
    return refuse(QStringLiteral("试剂名称不能为空，请填写试剂后再进行〖试剂入库操作〗！"), info, F::ReagentSearch);
  if (e.batch_required && e.batch.isEmpty())
    return refuse(QStringLiteral("你已设定试剂批号为空不能入库，若要执行批号为空入库，请取消〖必输批号〗！"), info,
                  F::Batch);
  const QDateTime expiry = platform::to_date_time(e.expiry_text);
  // Runs before the test for an unreadable date. That is harmless to the order of messages,
  // because expired_batch_refusal returns nothing for no date and the next test then reports it.
  if (e.refuse_expired)
    if (auto refusal = expired_batch_refusal(e.reagent_name, expiry, now)) return refusal;
  if (platform::is_no_date(expiry))
    return refuse(
        QStringLiteral("你所输入的试剂有效期非法,请重新输入,输入格式如：20161218；或 2016-12-18 或 2016.12.18！"),
        warning, F::Expiry);
  if (e.unit.isEmpty())
    return refuse(QStringLiteral("包装单位称不能为空，请填写包装单位后再进行〖试剂入库操作〗！"), info, F::None);
  if (!e.storage_place_chosen)
    return refuse(QStringLiteral("存放地点不能为空，请选择存放地点后再进行〖试剂入库操作〗！"), info, F::StoragePlace);
  // Written as "not greater" so that a value which is not a number is refused along with zero and
  // negative ones.
  if (!(platform::to_number(e.quantity_text) > platform::kTolerance))
    return refuse(QStringLiteral("试剂〖入库数量〗必需大于零，请修改后再进行试剂入库操作！"), warning, F::Quantity);
  if (!(platform::to_number(e.price_text) > platform::kTolerance))
    return refuse(QStringLiteral("试剂〖入库单价〗必需大于零，请修改后再进行试剂入库操作！"), warning, F::Price);
  // Comes last because the product means something only once both factors are known to be above
  // zero.
  return amount_refusal(platform::to_number(e.quantity_text), platform::to_number(e.price_text));
}

std::optional<InboundRefusal> amount_refusal(double quantity, double price) {
  if (schema::amount_fits(quantity, price)) return std::nullopt;
  // Points at the quantity, although the price may equally be what makes the product too large.
  return InboundRefusal{core::amount_limit_text(), platform::kIconWarning | platform::kOk, core::kTipTitle,
                        InboundField::Quantity};
}

std::optional<InboundRefusal> validate_receipt_edit(const QString& quantity_text, const QString& price_text) {
  const int info = platform::kIconInformation;
  const double quantity = platform::to_number(quantity_text);
  // Quantity is tested before price, so with both at zero the user hears of the quantity. These
  // refusals name no field to focus.
  if (quantity <= platform::kTolerance)
    return InboundRefusal{QStringLiteral("入库数量不能为小于或等于0"), info, core::kTipTitleAscii, InboundField::None};
  const double price = platform::to_number(price_text);
  if (price <= platform::kTolerance)
    return InboundRefusal{QStringLiteral("入库单价不能为小于或等于0"), info, core::kTipTitleAscii, InboundField::None};
  return amount_refusal(quantity, price);
}

}  // namespace receiving
