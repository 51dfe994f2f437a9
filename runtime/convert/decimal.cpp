// decimal.Decimal and DecimalTuple to and from the managed 96-bit decimal.
#include <string>

#include "identifiers.h"
#include "imports.h"
#include "values.h"

namespace {

using uint128 = unsigned __int128;

// Held in 128 bits so that a product can be formed first and tested afterwards: a magnitude below
// 2^96 times at most 10^9 stays under 2^126 and cannot wrap.
constexpr uint128 kMagnitudeLimit = (uint128{1} << 96);  // magnitudes stay below
constexpr int kMaxDigits = 29;
constexpr int kMaxScale = 28;
constexpr int kGroupDigits = 9;
// m * 100 + group must stay below 2^96 for the 29th digit to fit.
constexpr uint128 kLast29DigitBase = (uint128{792281625142643375ULL} * 1000000000ULL) + 935439503ULL;

uint64_t power_of_ten(int n) {
    uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Rounds away the group's last digit: half to even on that digit alone.
uint64_t round_last_digit(uint64_t group) {
    // A tie goes to the even neighbour: 25 becomes 2, 35 becomes 4. A carry may add a digit, as
    // when 999 becomes 100, and the mantissa step then adds it into the higher digits.
    uint64_t kept = group / 10, dropped = group % 10;
    if (dropped > 5 || (dropped == 5 && (kept & 1))) ++kept;
    return kept;
}

// The state of one conversion.
struct PyDecimalConvInfo {
    int32_t overflow = 0;
    // Power of ten that goes with the digits kept; it rises as digits are given up and must end
    // between -28 and 0 to serve as a scale.
    int64_t exponent = 0;
    int32_t sign = 0;
    int32_t digits_taken = 0;
    // Position, counted from 1, of the digit to be rounded away; -1 for no rounding.
    int32_t rounding_position = -1;
};

// m = m * 10^group_digits + group, noting any carry beyond 96 bits.
void py_to_clr_accept_decimal_mantissa(PyDecimalConvInfo* info, uint128* magnitude, uint64_t group,
                                       int32_t group_digits) {
    if (info->overflow) return;
    uint128 next = *magnitude * power_of_ten(group_digits) + group;
    if (next >= kMagnitudeLimit) {
        info->overflow = 1;
        return;
    }
    *magnitude = next;
    info->digits_taken += group_digits;
}

int too_large() {
    PyErr_SetString(PyExc_OverflowError, "value too large for .Net decimal");
    return 0;
}

// Reads the decimal digit at index i of the digits sequence.
bool digit_at(PyObject* digits, Py_ssize_t i, uint64_t* out) {
    long d = PyLong_AsLong(PySequence_Fast_GET_ITEM(digits, i));
    // -1 alone proves no failure: a real -1 leaves no exception pending and is refused by the
    // range check.
    if (d == -1 && PyErr_Occurred()) return false;
    if (d < 0 || d > 9) {
        PyErr_Format(PyExc_ValueError, "invalid digit %ld in a decimal tuple", d);
        return false;
    }
    *out = static_cast<uint64_t>(d);
    return true;
}

// Computes digits times 10^e in three stages: settle how many leading digits can stay, feed them
// to the mantissa in groups, then multiply out a positive exponent. Expects a sign of 0 or 1; an
// empty sequence gives zero.
int convert_digits(PyObject* digits, int64_t e, int32_t sign, uint32_t out[4]) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(digits);
    // Each digit is read once (a digit's __index__ may answer otherwise, or
    // fail, when it is asked again); at most the first kMaxDigits + 1 are
    // used below.
    uint8_t values[kMaxDigits + 1];
    for (Py_ssize_t i = 0; i < n; ++i) {
        uint64_t d;
        if (!digit_at(digits, i, &d)) return 0;
        if (i <= kMaxDigits) values[i] = static_cast<uint8_t>(d);
    }
    // n + e counts the digits before the decimal point: 2 digits with e = 28 make 30 and are
    // refused. The sum is 128 bits wide because e may lie near the 64-bit limits. A lone digit is
    // exempt, since 0 with a huge exponent is still zero; a nonzero one is caught by the scaling
    // loop.
    if (n > 1 && static_cast<__int128>(n) + e > kMaxDigits) return too_large();

    PyDecimalConvInfo info;
    info.sign = sign;
    int64_t keep;
    if (e < -kMaxScale) {
        info.exponent = -kMaxScale;
        // Digits 1, 2, 5 with e = -30 give k = 3 - 30 + 28 = 1: one digit stays and the second
        // decides the rounding, so the result is 1E-28. At k = 0 the first digit can still round
        // up to 1; below that the value becomes zero.
        __int128 k = static_cast<__int128>(n) + e + kMaxScale;
        keep = k < 0 ? 0 : static_cast<int64_t>(k);
        info.rounding_position = k < 0 ? -1 : static_cast<int32_t>(keep + 1);
    } else {
        info.exponent = e;
        keep = n;
    }
    if (keep > kMaxDigits) {
        // keep + exponent equals n + e, already known to be at most 29, so the new exponent is
        // never positive and only decimals are given up. Thirty digits with exponent -28 become 29
        // with -27.
        info.exponent = keep + info.exponent - kMaxDigits;
        info.rounding_position = kMaxDigits + 1;
        keep = kMaxDigits;
    }

    const int64_t total = info.rounding_position > keep ? info.rounding_position : keep;  // <= kMaxDigits + 1
    uint128 magnitude = 0;
    // Thirty positions go in as groups of 9, 9, 9 and 3; a rounding position always ends the last
    // group.
    for (int64_t start = 0; start < total && !info.overflow; start += kGroupDigits) {
        const int32_t size = static_cast<int32_t>(total - start < kGroupDigits ? total - start : kGroupDigits);
        uint64_t group = 0;
        for (int32_t i = 0; i < size; ++i) group = group * 10 + values[start + i];
        const bool rounds = info.rounding_position != -1 && start + size == info.rounding_position;
        uint64_t kept = rounds ? round_last_digit(group) : group;
        int32_t kept_digits = rounds ? size - 1 : size;
        // The sum reaches 29 only in the fourth group, with 27 digits taken. For
        // 79228162514264337593543950336 with exponent -1, the last group 36 exceeds 35, so it is
        // rounded to 4 and the exponent becomes 0. Without a decimal to give up, the mantissa step
        // reports overflow instead.
        if (info.digits_taken + kept_digits == kMaxDigits && info.exponent < 0 &&
            (magnitude > kLast29DigitBase || (magnitude == kLast29DigitBase && kept > 35))) {
            // the 29th digit does not fit: give it up and round on it
            info.exponent += 1;
            kept = round_last_digit(kept);
            kept_digits -= 1;
        }
        py_to_clr_accept_decimal_mantissa(&info, &magnitude, kept, kept_digits);
    }
    if (info.overflow) return too_large();

    // Leaving here also keeps a zero with a huge exponent out of the loop below.
    if (magnitude == 0) {  // zero carries neither sign nor scale
        out[0] = out[1] = out[2] = out[3] = 0;
        return 1;
    }
    // The record has no positive exponent, so 12 with exponent 3 is stored as 12000. Testing after
    // each step keeps the next product within 128 bits.
    while (info.exponent > 0) {
        const int step = info.exponent > kGroupDigits ? kGroupDigits : static_cast<int>(info.exponent);
        magnitude *= power_of_ten(step);
        if (magnitude >= kMagnitudeLimit) return too_large();
        info.exponent -= step;
    }
    // Low, middle and high word, then the sign in bit 31 and the scale from bit 16: -1.25 gives
    // 125, 0, 0 and 0x80020000.
    out[0] = static_cast<uint32_t>(magnitude);
    out[1] = static_cast<uint32_t>(magnitude >> 32);
    out[2] = static_cast<uint32_t>(magnitude >> 64);
    out[3] = (static_cast<uint32_t>(info.sign) << 31) | (static_cast<uint32_t>(-info.exponent) << 16);
    return 1;
}

bool is_instance_of(PyObject* value, PyObject* type_name, int* result) {
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_Decimal, type_name);
    if (type == nullptr) return false;
    *result = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    return *result >= 0;
}

}  // namespace

int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, uint32_t out[4]) {
    PyObject* exponent = PyObject_GetAttr(tuple, PyWrpIdDecimal_Exponent);
    if (exponent == nullptr) return 0;
    int result = 0;
    PyObject* sign_object = nullptr;
    PyObject* digits_object = nullptr;
    PyObject* digits = nullptr;
    // Infinity and NaN carry a letter in place of the exponent, so this is settled before sign and
    // digits are read.
    if (PyUnicode_Check(exponent)) {
        if (PyUnicode_CompareWithASCIIString(exponent, "F") == 0)
            PyErr_Format(PyExc_OverflowError, "value too large for .Net '%s'", "Decimal");
        else if (PyUnicode_CompareWithASCIIString(exponent, "n") == 0 ||
                 PyUnicode_CompareWithASCIIString(exponent, "N") == 0)
            PyErr_SetString(PyExc_OverflowError, "value is not a number");
        else
            PyErr_Format(PyExc_TypeError, "can't build '%s' from exponent value '%U'", "Decimal", exponent);
        goto done;
    }
    if (!PyLong_Check(exponent)) {
        PyErr_Format(PyExc_TypeError, "unknown exponent type '%s'", Py_TYPE(exponent)->tp_name);
        goto done;
    }
    {
        // The block keeps e and sign out of scope at done, because C++ forbids a goto that jumps
        // past an initialisation into its scope.
        long long e = PyLong_AsLongLong(exponent);
        // -1 is an ordinary exponent, as in 0.5, so only a pending exception marks failure.
        if (e == -1 && PyErr_Occurred()) goto done;
        sign_object = PyObject_GetAttr(tuple, PyWrpIdDecimal_Sign);
        if (sign_object == nullptr) goto done;
        long sign = PyLong_AsLong(sign_object);
        if (sign == -1 && PyErr_Occurred()) goto done;
        if (sign != 0 && sign != 1) {
            PyErr_Format(PyExc_ValueError, "invalid sign %ld in a decimal tuple", sign);
            goto done;
        }
        digits_object = PyObject_GetAttr(tuple, PyWrpIdDecimal_Digits);
        if (digits_object == nullptr) goto done;
        digits = PySequence_Fast(digits_object, "the digits of a decimal tuple must be a sequence");
        if (digits == nullptr) goto done;
        if (PyList_Check(digits)) {
            // a digit's __index__ could change a list while it is read: its
            // items as they are now
            Py_SETREF(digits, PyList_AsTuple(digits));
            if (digits == nullptr) goto done;
        }
        result = convert_digits(digits, e, static_cast<int32_t>(sign), out);
    }
done:
    Py_XDECREF(digits);
    Py_XDECREF(digits_object);
    Py_XDECREF(sign_object);
    Py_DECREF(exponent);
    return result;
}

int fn_conv_py_decimal_to_clr_decimal(PyObject* value, uint32_t out[4]) {
    int is_tuple = 0, is_decimal = 0;
    if (!is_instance_of(value, PyWrpIdTypeName_DecimalTuple, &is_tuple)) return 0;
    if (is_tuple) return fn_conv_py_decimal_tuple_to_clr_decimal(value, out);
    if (!is_instance_of(value, PyWrpIdTypeName_Decimal, &is_decimal)) return 0;
    if (!is_decimal) {
        PyErr_Format(PyExc_TypeError, "can't build Decimal from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    PyObject* tuple = PyObject_CallMethodNoArgs(value, PyWrpIdDecimal_AsTuple);
    if (tuple == nullptr) return 0;
    int result = fn_conv_py_decimal_tuple_to_clr_decimal(tuple, out);
    Py_DECREF(tuple);
    return result;
}

int32_t fn_read_py_decimal(PyObject* value, uint32_t out[4]) { return fn_conv_py_decimal_to_clr_decimal(value, out); }

// Makes no type check: an object with exponent, sign and digits attributes is enough.
int32_t fn_read_py_decimal_tuple(PyObject* value, uint32_t out[4]) {
    return fn_conv_py_decimal_tuple_to_clr_decimal(value, out);
}

PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t record[4]) {
    uint128 magnitude = (uint128{record[2]} << 64) | (uint128{record[1]} << 32) | record[0];
    std::string text;
    // Runs at least once so that zero yields the digit 0; digits come out lowest first, hence the
    // insertion at the front.
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    PyObject* digits = PyTuple_New(static_cast<Py_ssize_t>(text.size()));
    if (digits == nullptr) return nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        PyObject* digit = PyLong_FromLong(text[i] - '0');
        if (digit == nullptr) {
            Py_DECREF(digits);
            return nullptr;
        }
        PyTuple_SET_ITEM(digits, static_cast<Py_ssize_t>(i), digit);
    }
    const int sign = static_cast<int>(record[3] >> 31);
    const int exponent = -static_cast<int>((record[3] >> 16) & 0xFF);
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_Decimal, PyWrpIdTypeName_Decimal);
    if (type == nullptr) {
        Py_DECREF(digits);
        return nullptr;
    }
    // The outer parentheses form the argument list, the inner ones the single tuple handed to
    // Decimal: 120 with scale 2 becomes (0, (1, 2, 0), -2), which is 1.20 with its trailing zero.
    // N gives away the reference to digits, so it is not released afterwards.
    PyObject* result = PyObject_CallFunction(type, "((iNi))", sign, digits, exponent);
    Py_DECREF(type);
    return result;
}

PyObject* fn_write_py_decimal(const uint32_t record[4]) { return fn_conv_clr_decimal_to_py_decimal(record); }
