/*
 * Turns a caller's notification condition into a checked WatchCondition, and decides whether the
 * step from one seen value to another counts. FromPlatform refuses the comparisons that Fires has
 * no answer for, so Fires needs no error path. Both sides of a comparison go through Dword, which
 * reduces a stored value to one number.
 */
#include "registry/RegistryWatch.h"

#include <cstring>
#include <type_traits>

namespace handset {

DWORD WatchedValue::Dword() const {
    if (!IsDword()) return 0;
    // The top byte is widened before its shift, since 0x80 << 24 does not fit a signed int.
    return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
}

HRESULT WatchCondition::FromPlatform(const NOTIFICATIONCONDITION* condition, WatchCondition* out) {
    *out = WatchCondition();
    // The reset above already means any change with no mask.
    if (condition == nullptr) return S_OK;
    // Read as a number: a caller's out-of-range comparison must not be loaded as the enum.
    std::underlying_type_t<REG_COMPARISONTYPE> raw;
    std::memcpy(&raw, &condition->ctComparisonType, sizeof raw);
    switch (raw) {
    case REG_CT_ANYCHANGE:
    case REG_CT_EQUAL:
    case REG_CT_NOT_EQUAL:
    case REG_CT_GREATER:
    case REG_CT_GREATER_OR_EQUAL:
    case REG_CT_LESS:
    case REG_CT_LESS_OR_EQUAL:
        break;
    case REG_CT_CONTAINS:
    case REG_CT_STARTS_WITH:
    case REG_CT_ENDS_WITH:
        return E_NOTIMPL;
    default:
        return E_INVALIDARG;
    }
    out->comparison = static_cast<REG_COMPARISONTYPE>(raw);
    out->mask = condition->dwMask;
    out->target = out->comparison == REG_CT_ANYCHANGE ? 0 : condition->TargetValue.dw;
    return S_OK;
}

bool WatchCondition::Fires(const WatchedValue& before, const WatchedValue& after) const {
    // Writing the same type and bytes again fires nothing, even when the comparison holds.
    if (before == after) return false;
    // A change from 5 to 7 fires with mask 2, but not with mask 1.
    if (comparison == REG_CT_ANYCHANGE)
        return mask == 0 || ((before.Dword() ^ after.Dword()) & mask) != 0;
    if (!after.IsDword()) return false;
    DWORD bits = mask == 0 ? 0xFFFFFFFFu : mask;
    DWORD value = after.Dword() & bits;
    DWORD target = this->target & bits;
    switch (comparison) {
    case REG_CT_EQUAL: return value == target;
    case REG_CT_NOT_EQUAL: return value != target;
    case REG_CT_GREATER: return value > target;
    case REG_CT_GREATER_OR_EQUAL: return value >= target;
    case REG_CT_LESS: return value < target;
    case REG_CT_LESS_OR_EQUAL: return value <= target;
    default: return false;
    }
}

}  // namespace handset
