#pragma once
// The administrator's recount of the movements' kept totals.
#include "platform/database.h"
#include "schema/schema.h"

namespace admin {

// Sums every kept total of the movements anew from the movements, in one transaction, and logs
// it as the other settings actions are.
schema::TotalsRecount recount_movement_totals(platform::Database& db, const schema::RecountProgress& progress = {});

}  // namespace admin
