#pragma once
// The three levels a status shows in the power views, the meter pages and their web answers.
namespace qv {

enum class StatusLevel { ok, warn, bad };

}  // namespace qv
