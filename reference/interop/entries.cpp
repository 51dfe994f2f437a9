// The answers of the entry rows (entries.h). Each row has a stub of the
// pool below as its entry point: the stub puts its number in a scratch
// register and jumps to one common routine, which stores the argument
// registers as they came (the six integer ones, the eight vector ones and
// the address of the arguments on the stack) in a frame and calls
// run_entry with the number. run_entry finds the slot of that number and
// reads the arguments the row's kinds say, in the order the x86-64 System V
// convention passes them; the routine then returns what the answer left in
// the frame's result registers. So any signature the modules call reaches
// the row it was bound to, and no entry needs code of its own. The rows of
// the common shapes (getters, setters, methods taking integer registers
// only) skip the frame: the common routine sends them, with their slot as
// one more argument, to a precompiled answer of their own signature.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <new>
#include <vector>

#include "bound.h"

// The pool's stubs, the common routine and the frame are x86-64 assembly
// (ELF sections) reading the System V calling convention's registers.
#if !defined(__x86_64__) || !defined(__linux__)
#error "the stand-in's entry pool supports Linux x86-64 only"
#endif

// The most entries one assembly can bind: the stubs of the pool, which the
// assembly below repeats as many times (kPoolSize for the C++ side).
#define TZRK_POOL_SIZE 32768
#define TZRK_TEXT(x) #x
#define TZRK_NUMBER(x) TZRK_TEXT(x)

namespace tzrk {

namespace {

constexpr size_t kPoolSize = TZRK_POOL_SIZE;
// The most arguments of one entry.
constexpr size_t kMaxArgs = 32;

}  // namespace

// The registers of a call, as the common routine stores them; the answer
// leaves its result in rax, rdx and xmm0.
struct Frame {
    uint64_t ints[6];
    uint64_t reals[8];
    const uint64_t* stack;
    uint64_t rax, rdx, xmm0;
};
static_assert(sizeof(Frame) == 144);

// A result as the registers it comes back in: rax and rdx, or the bits of
// a floating value (for xmm0) in rax.
struct Regs {
    uint64_t rax = 0, rdx = 0;
};

}  // namespace tzrk

extern "C" char tzrk_entry_pool[];
// The routine that stores the registers in a frame, and the adapters of
// the direct answers (adapter n at tzrk_direct_adapters + 16 n).
extern "C" char tzrk_entry_frame[];
extern "C" char tzrk_direct_adapters[];
// The slots by number (152 bytes each), as the common routine reads them:
// at 16 the run function, at 120 where the call goes on (tzrk_entry_frame
// or an adapter), at 128 the direct answer, at 108 whether the frame keeps
// the vector registers.
extern "C" void* tzrk_slot_table;
void* tzrk_slot_table = nullptr;

// The pool: kPoolSize stubs of 16 bytes, stub i at tzrk_entry_pool + 16 i.
// The common routine goes on where slot i says, with the slot in r11:
// tzrk_entry_frame calls the run function of the slot with the slot and
// the frame; adapter n puts the slot in the integer
// argument register after the n the call uses and jumps to the slot's
// direct answer, a function of the row's own signature with the slot
// as its last parameter.
asm(R"(
    .pushsection .text
    .p2align 4
    .hidden tzrk_entry_pool
    .type tzrk_entry_pool, @function
tzrk_entry_pool:
    .set tzrk_stub, 0
    .rept )" TZRK_NUMBER(TZRK_POOL_SIZE) R"(
    movl $tzrk_stub, %r11d
    jmp tzrk_entry_common
    .p2align 4
    .set tzrk_stub, tzrk_stub + 1
    .endr
    .size tzrk_entry_pool, . - tzrk_entry_pool

    .p2align 4
    .type tzrk_entry_common, @function
tzrk_entry_common:
    imulq $152, %r11, %r11
    addq tzrk_slot_table(%rip), %r11
    jmp *120(%r11)
    .size tzrk_entry_common, . - tzrk_entry_common

    .p2align 4
    .hidden tzrk_direct_adapters
    .type tzrk_direct_adapters, @function
tzrk_direct_adapters:
    movq %r11, %rdi
    jmp *128(%r11)
    .p2align 4
    movq %r11, %rsi
    jmp *128(%r11)
    .p2align 4
    movq %r11, %rdx
    jmp *128(%r11)
    .p2align 4
    movq %r11, %rcx
    jmp *128(%r11)
    .p2align 4
    movq %r11, %r8
    jmp *128(%r11)
    .p2align 4
    movq %r11, %r9
    jmp *128(%r11)
    .size tzrk_direct_adapters, . - tzrk_direct_adapters

    .p2align 4
    .hidden tzrk_entry_frame
    .type tzrk_entry_frame, @function
tzrk_entry_frame:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $144, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    testb $1, 108(%r11)
    jz 1f
    movq %xmm0, 48(%rsp)
    movq %xmm1, 56(%rsp)
    movq %xmm2, 64(%rsp)
    movq %xmm3, 72(%rsp)
    movq %xmm4, 80(%rsp)
    movq %xmm5, 88(%rsp)
    movq %xmm6, 96(%rsp)
    movq %xmm7, 104(%rsp)
1:
    leaq 16(%rbp), %rax
    movq %rax, 112(%rsp)
    movq %r11, %rdi
    movq %rsp, %rsi
    call *16(%rdi)
    movq 120(%rsp), %rax
    movq 128(%rsp), %rdx
    movq 136(%rsp), %xmm0
    leave
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size tzrk_entry_frame, . - tzrk_entry_frame
    .popsection
)");

namespace tzrk {

namespace {

struct Slot;
using Run = void (*)(Slot&, Frame&);
// A result given as its kind gives it (its registers, or its out cell when
// there is one): a function per kind, chosen when the row registers.
using Giver = Regs (*)(const Kind*, const Value&, uint64_t);
using FreshGiver = Regs (*)(const Kind*, uint64_t);
// The same for a value the answer made (a rule's), which it hands over.
using Taker = Regs (*)(const Kind*, Value&&, uint64_t);
Regs give_nothing(const Kind*, const Value&, uint64_t) { return {}; }
Regs give_no_fresh(const Kind*, uint64_t) { return {}; }
Regs take_nothing(const Kind*, Value&&, uint64_t) { return {}; }
// An argument checked as its kind reads it (with the call log off), and a
// setter's argument stored: functions per kind, chosen when the row registers.
using Checker = void (*)(const Kind*, uint64_t);
using Storer = Value* (*)(const FieldCell&, const Kind*, uint64_t);

// What a stub's number stands for: the answer and what it needs.
struct Slot {
    EntryName id;  // its interop class and name: the entry a thread serves while it runs
    Run run;       // the guarded answer
    const Entry* row = nullptr;      // member entries
    const char* type = nullptr;      // type operations: the managed type
    const Kind* element = nullptr;   // generic collections: the element kind
    Rule rule = nullptr;             // a rule word's answer
    size_t field_index = SIZE_MAX;   // bench mode: the property's field index
    const TypeInfo* made = nullptr;  // the type a constructor makes
    Giver give = give_nothing;       // the result (or element) as its kind gives it
    FreshGiver give_fresh = give_no_fresh;
    const Checker* checkers = nullptr;  // per argument, those checked with the log off
    Storer store = nullptr;          // a setter's argument
    uint32_t checks = 0;             // bit i: argument i is checked by its checker with the log off
    bool reals = true;               // an argument may come in a vector register
    bool flag = false;               // byte-wide enumeration; lowest index first
    bool count = false;              // a getter of Count
    bool outs = false;               // an argument is an out cell
    bool gives_back = false;         // an out cell gives back the value before it
    bool quiet = false;              // no argument is checked with the log off, no out cell or record
    bool plain = false;              // no out cell among the arguments
    uint32_t records = 0;            // bit i: argument i is a record whose address alone is checked
    void* enter = tzrk_entry_frame;  // where the common routine goes on
    void* direct = nullptr;          // the direct answer an adapter goes to
    const Kind* declared = nullptr;  // a rule's result kind, where it has a declared type
    Taker take = take_nothing;       // a rule's result as its kind gives it
};

static_assert(sizeof(Slot) == 152 && offsetof(Slot, id) == 0 && offsetof(Slot, run) == 16 && offsetof(Slot, reals) == 108 &&
              offsetof(Slot, enter) == 120 && offsetof(Slot, direct) == 128);

std::vector<Slot>& slots() {
    static std::vector<Slot> all;
    return all;
}

// Whether entries log their calls and throw armed faults (not in bench mode).
bool g_checked = true;
// Whether the call log is on: the runtime's flag, read on every call.
const bool g_log_off = false;
const bool* g_log = &g_log_off;

std::vector<RuleWord>& rule_words() {
    static std::vector<RuleWord> words;
    return words;
}

void fail_registration(const char* what, const char* cls, const char* name) {
    std::fprintf(stderr, "reference runtime: %s (%s.%s)\n", what, cls, name);
    std::abort();
}

void add_slot(AssemblyRegistry* r, Slot slot) {
    auto& all = slots();
    if (all.size() >= kPoolSize) fail_registration("the entry pool is full", slot.id.cls, slot.id.method);
    if (all.empty()) all.reserve(4096);
    if (all.empty()) {
        g_checked = !bench_mode();
        g_log = log_switch();
    }
    r->add(slot.id.cls, slot.id.method, tzrk_entry_pool + 16 * all.size());
    all.push_back(slot);
    tzrk_slot_table = all.data();
}

const TypeInfo* resolve(const Kind& kind) {
    if (kind.resolved == nullptr) kind.resolved = require_type(kind.type);
    return kind.resolved;
}

// Runs a slot as managed code runs an entry: logged, an armed fault
// thrown, and a managed exception handed to the exception callback instead
// of crossing (the result then zero).
// guard runs f so and says whether it answered.
template <class F>
[[gnu::always_inline]] inline bool guard(const Slot& slot, F&& f) {
    Served served(&slot.id);
    try {
        if (g_checked) check_entry(slot.id.cls, slot.id.method);
        f();
        return true;
    } catch (const PythonErrorPending&) {
    } catch (const ManagedException& error) {
        raise(error);
    } catch (const std::exception& error) {
        raise({"System.InvalidOperationException", error.what()});
    }
    return false;
}

template <Run R>
void guarded(Slot& slot, Frame& frame) {
    if (!guard(slot, [&] { R(slot, frame); })) frame.rax = frame.rdx = frame.xmm0 = 0;
}

// A direct answer: the slot's adapter goes to it with the row's own
// signature, its slot after the n integer registers it takes.
void use_direct(Slot& slot, void* answer, int n) {
    if (n > 5) return;  // the slot would not fit in a register: through the frame
    slot.direct = answer;
    slot.enter = tzrk_direct_adapters + 16 * n;
}

template <class F>
void* address(F* f) {
    return reinterpret_cast<void*>(f);
}

// ---------------------------------------------------------- kinds by row

// A kind whose declared type a row names.
template <class Base>
struct Declared : Base {
    const Kind* kind;
    explicit Declared(const Kind* k) : kind(k) {}
    const TypeInfo* declared() const { return resolve(*kind); }
    Value fresh() const { return Base::fresh_of(declared()); }
};

template <class T>
struct EnumValue : Number<T, int64_t> {
    const Kind* kind;
    explicit EnumValue(const Kind* k) : kind(k) {}
    Value fresh() const { return int64_t{kind->first}; }
};

Value read_python_items(const Kind& element, const char* type, PyObj* python, bool sequence, int pos);
Value read_python_iterable(const Kind& element, const char* type, PyObj* python, int pos);

// A generic collection argument: a managed collection by handle, or a
// Python list or sequence (kinds 2, 3) whose items the managed side reads
// through the element's callbacks (positions -1: kept as the Python object);
// results are handles.
struct CollectionValue : Declared<Reference> {
    using Declared::Declared;
    using Arg = const VariantArg*;
    Value in(Arg value) const {
        check_kind(value, 0b1111, "0 to 3");
        if (value == nullptr || value->value == nullptr) return std::monostate{};
        if (value->kind == 2 || value->kind == 3) {
            auto* python = static_cast<PyObj*>(value->value);
            int pos = value->kind == 2 ? kind->first : kind->second;
            if (pos >= 0) return read_python_items(*kind->element, kind->type, python, value->kind == 3, pos);
            return keep_python(python);
        }
        return self_of(value->value);
    }
    void check(Arg value) const {
        bool kept = value != nullptr && value->value != nullptr &&
                    (value->kind == 2 ? kind->first < 0 : value->kind == 3 && kind->second < 0);
        if (!kept) in(value);  // a Python collection kept as it is has nothing to read
    }
};

// An enumerable or indexed collection: a managed one by handle, a Python
// iterable (kind 2) read through the element's iterator callback (position
// -1: kept as the Python object); results fill an out record.
struct EnumerableValue : Declared<Reference> {
    using Declared::Declared;
    using Arg = const VariantArg*;
    using Ret = VariantArg;
    Value in(Arg value) const {
        check_kind(value, 0b111, "0, 1 and 2");
        if (value == nullptr || value->value == nullptr) return std::monostate{};
        if (value->kind == 2) {
            auto* python = static_cast<PyObj*>(value->value);
            if (kind->first >= 0) return read_python_iterable(*kind->element, kind->type, python, kind->first);
            return keep_python(python);
        }
        return self_of(value->value);
    }
    void check(Arg value) const {
        if (value == nullptr || value->value == nullptr || value->kind != 2 || kind->first >= 0) in(value);
    }
    static Ret out(const Value& value) { return object_record(value); }
};

// A by-reference parameter: the entry fills the caller's out value, with
// a fresh value of its kind (logged as null); a cell that gives back the
// value passed in gets the argument before it.
struct OutCell;

struct RefValue {
    using Arg = OutCell*;
    const Kind* kind;
    explicit RefValue(const Kind* k) : kind(k) {}
    static Value in(Arg) { return std::monostate{}; }
};

// with_kind (the kind object of a row's kind), in_vector_register,
// needs_check and record_only: the switches over the kind codes, which the
// generator writes from its kind declarations (tools/tzgen/kinds.py).
#include "tzrk_kind_switch.h"

// The kind object of a row's kind, as with_kind makes it.
template <class T>
T kind_object(const Kind* k) {
    if constexpr (std::is_constructible_v<T, const Kind*>)
        return T(k);
    else
        return T{};
}

template <class A>
concept Readable = requires { typename A::Arg; };
template <class A>
concept Giving = requires { typename A::Ret; } && !std::is_void_v<typename A::Ret>;

// A register's bits as the type the kind reads.
template <class T>
T as(uint64_t raw) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(static_cast<uintptr_t>(raw));
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(raw);
    else if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(static_cast<uint32_t>(raw));
    else
        return static_cast<T>(raw);
}

// The arguments in the order the convention passes them: integers and
// addresses in six registers, floating-point values in eight, the rest on
// the stack in order.
struct Cursor {
    const Frame& frame;
    int ints = 0, reals = 0, stack = 0;
    uint64_t word() { return ints < 6 ? frame.ints[ints++] : frame.stack[stack++]; }
    uint64_t real() { return reals < 8 ? frame.reals[reals++] : frame.stack[stack++]; }
    uint64_t take(const Kind& k) { return in_vector_register(k) ? real() : word(); }
};

// Arguments that all came in integer registers, in order.
struct Words {
    const uint64_t* next;
    uint64_t word() { return *next++; }
    uint64_t take(const Kind&) { return word(); }
};

// The raw arguments of a row, after the receiver; then its out record, if
// any. Words already in order are read where they are.
struct Raw {
    uint64_t store[kMaxArgs];
    const uint64_t* words = store;
    uint64_t out = 0;
    Raw(Cursor& source, const Entry& row) {
        for (uint8_t i = 0; i < row.count; ++i) store[i] = source.take(*row.args[i]);
        if (row.out_result) out = source.word();
    }
    Raw(Words& source, const Entry& row) : words(source.next) {
        if (row.out_result) out = words[row.count];
    }
};

// A typed argument as the register's bits.
template <class T>
uint64_t word_of(T value) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uintptr_t>(value);
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<uint64_t>(value);
    else if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<uint32_t>(value);
    else
        return static_cast<uint64_t>(value);
}

Value read_in(const Kind& k, uint64_t raw) {
    return with_kind<Value>(k, [raw](auto kind) -> Value {
        if constexpr (Readable<decltype(kind)>)
            return kind.in(record_arg(as<typename decltype(kind)::Arg>(raw)));
        else
            std::abort();
    });
}

template <class T>
void check_as(const Kind* k, uint64_t raw) {
    if constexpr (Readable<T>) check_argument(kind_object<T>(k), as<typename T::Arg>(raw));
}

Checker checker_of(const Kind& k) {
    return with_kind<Checker>(k, [](auto kind) -> Checker { return check_as<decltype(kind)>; });
}

// A result as the caller takes it: in its registers or in its out cell.
template <class T>
Regs put(uint64_t out, const T& result) {
    if (out != 0) {
        *as<T*>(out) = result;
        return {};
    } else if constexpr (std::is_same_v<T, VariantArg>) {
        return {static_cast<uint32_t>(result.kind), reinterpret_cast<uintptr_t>(result.value)};
    } else if constexpr (std::is_same_v<T, double>) {
        return {std::bit_cast<uint64_t>(result)};
    } else if constexpr (std::is_same_v<T, float>) {
        return {std::bit_cast<uint32_t>(result)};
    } else if constexpr (std::is_pointer_v<T>) {
        return {reinterpret_cast<uintptr_t>(result)};
    } else {
        return {static_cast<uint64_t>(static_cast<int64_t>(result))};
    }
}

// The result registers in the frame the common routine returns from.
void set_result(Frame& frame, Regs result) {
    frame.rax = result.rax;
    frame.rdx = result.rdx;
    frame.xmm0 = result.rax;
}

template <class T>
Regs give_as(const Kind* k, const Value& value, uint64_t out) {
    if constexpr (Giving<T>)
        return put(out, kind_object<T>(k).out(value));
    else
        return {};
}

template <class T>
Regs take_as(const Kind* k, Value&& value, uint64_t out) {
    if constexpr (Giving<T>)
        return put(out, kind_object<T>(k).out(std::move(value)));
    else
        return {};
}

template <class T>
Regs give_fresh_as(const Kind* k, uint64_t out) {
    if constexpr (Giving<T> && requires(T kind) { kind.fresh(); }) {
        T kind = kind_object<T>(k);
        return put(out, kind.out(kind.fresh()));
    } else {
        return {};
    }
}

Giver giver_of(const Kind* k) {
    if (k == nullptr) return give_nothing;
    return with_kind<Giver>(*k, [](auto kind) -> Giver { return give_as<decltype(kind)>; });
}

Taker taker_of(const Kind* k) {
    if (k == nullptr) return take_nothing;
    return with_kind<Taker>(*k, [](auto kind) -> Taker { return take_as<decltype(kind)>; });
}

FreshGiver fresh_giver_of(const Kind* k) {
    if (k == nullptr) return give_no_fresh;
    return with_kind<FreshGiver>(*k, [](auto kind) -> FreshGiver { return give_fresh_as<decltype(kind)>; });
}

Value fresh(const Kind& k) {
    return with_kind<Value>(k, [](auto kind) -> Value {
        if constexpr (requires { kind.fresh(); })
            return kind.fresh();
        else
            return {};
    });
}


// Whether the kind has a declared managed type (looked up on first use).
bool declares(const Kind& k) {
    return with_kind<bool>(k, [](auto kind) { return requires { kind.declared(); }; });
}

// An out cell among the arguments filled: a fresh value of its kind, or
// the value given before it.
void fill(const Kind& cell, uint64_t raw, std::span<const Value> values, size_t index) {
    OutCell* out = record_arg(as<OutCell*>(raw));
    with_kind<void>(*cell.element, [&](auto kind) {
        if constexpr (Giving<decltype(kind)> && requires { kind.fresh(); }) {
            using T = typename decltype(kind)::Ret;
            *reinterpret_cast<T*>(out) = cell.code == K::RefOut ? kind.out(values[index - 1]) : kind.out(kind.fresh());
        }
    });
}

// The values of a row's arguments, read in place (those read before one
// that fails are released with it).
class Values {
public:
    Values(const Entry& row, const Raw& raw) {
        // the entry's line, when the log was on as the entry logged it
        const bool logging = *g_log;
        const LogMark mark = logging ? log_mark() : LogMark{};
        for (; store_.size < row.count; ++store_.size)
            new (store_.data() + store_.size) Value(read_in(*row.args[store_.size], raw.words[store_.size]));
        if (logging && *g_log) log_values(view(), mark);
    }
    std::span<Value> view() { return {store_.data(), store_.size}; }

private:
    struct Store {
        size_t size = 0;
        alignas(Value) unsigned char bytes[kMaxArgs * sizeof(Value)];
        Store() = default;
        Store(const Store&) = delete;
        Value* data() { return std::launder(reinterpret_cast<Value*>(bytes)); }
        ~Store() {
            for (size_t i = 0; i < size; ++i) data()[i].~Value();
        }
    } store_;
};

// Argument i as the log off checks it: a record's address in place, any
// other kind that needs it by its checker.
[[gnu::always_inline]] inline void check_word(const Slot& slot, uint32_t i, uint64_t word) {
    if (slot.records & (uint32_t{1} << i)) {
        record_arg(as<const void*>(word));
    } else if (slot.checks & (uint32_t{1} << i)) {
        slot.checkers[i](slot.row->args[i], word);
    }
}

// Arguments whose values are not kept: logged, or only checked with the log off.
[[gnu::always_inline]] inline void log_arguments(const Slot& slot, const Raw& raw) {
    if (*g_log) {
        Values values(*slot.row, raw);
        return;
    }
    for (uint32_t mask = slot.checks | slot.records; mask != 0; mask &= mask - 1) {
        auto i = static_cast<uint32_t>(std::countr_zero(mask));
        check_word(slot, i, raw.words[i]);
    }
}

void fill_outs(const Slot& slot, const Raw& raw, std::span<const Value> values) {
    const Entry& row = *slot.row;
    for (uint8_t i = 0; i < row.count; ++i)
        if (row.args[i]->code == K::Ref || row.args[i]->code == K::RefOut) fill(*row.args[i], raw.words[i], values, i);
}

// A method's arguments: read, logged and the out cells filled.
[[gnu::always_inline]] inline void take_arguments(const Slot& slot, const Raw& raw) {
    if (slot.gives_back) {
        Values values(*slot.row, raw);
        fill_outs(slot, raw, values.view());
        return;
    }
    log_arguments(slot, raw);
    if (slot.outs) fill_outs(slot, raw, {});
}

// --------------------------------------------------------- member entries

const TypeInfo* made_type(Slot& slot) {
    if (slot.made == nullptr) slot.made = require_type(slot.row->text);
    return slot.made;
}

// A call whose arguments need no reading with the log off (numbers only,
// no out cells) answers without looking at them.
bool unread(const Slot& slot) { return slot.quiet && !*g_log; }

void run_ctor(Slot& slot, Frame& frame) {
    if (!unread(slot)) {
        Cursor cursor{frame};
        Raw raw(cursor, *slot.row);
        log_arguments(slot, raw);
    }
    set_result(frame, put(0, new_handle(make_object(made_type(slot)))));
}

// A constructor that keeps arguments as the fields of properties: the
// detail lists one field name per parameter, empty for one not kept, ^ for
// the document the node is made for (kept weakly: the document owns its tree).
void run_keeping(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    Raw raw(cursor, *slot.row);
    Values values(*slot.row, raw);
    ObjectRef object = make_object(made_type(slot));
    std::string_view fields(slot.row->detail);
    for (Value& value : values.view()) {
        std::string_view field = fields.substr(0, fields.find(','));
        if (field == "^") {
            if (const auto* owner = std::get_if<ObjectRef>(&value)) object->owner = *owner;
        } else if (!field.empty()) {
            object->fields[std::string(field)] = std::move(value);
        }
        fields.remove_prefix(std::min(fields.size(), field.size() + 1));
    }
    set_result(frame, put(0, new_handle(object)));
}

// A method's arguments after its receiver (checked before) taken, and its
// fresh result given.
Regs answer_call(const Slot& slot, const Raw& raw) {
    take_arguments(slot, raw);
    return slot.give_fresh(slot.row->result, raw.out);
}

void run_call(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    void* self = as<void*>(cursor.word());
    if (unread(slot)) {
        self_ref(self);
        return set_result(frame, slot.give_fresh(slot.row->result, 0));
    }
    Raw raw(cursor, *slot.row);
    self_ref(self);
    set_result(frame, answer_call(slot, raw));
}

void run_static_call(Slot& slot, Frame& frame) {
    if (unread(slot)) return set_result(frame, slot.give_fresh(slot.row->result, 0));
    Cursor cursor{frame};
    Raw raw(cursor, *slot.row);
    set_result(frame, answer_call(slot, raw));
}

// The same for arguments that came in integer registers, in order.
[[gnu::noinline]] Regs answer_call_words(const Slot& slot, const uint64_t* words) {
    Words source{words};
    Raw raw(source, *slot.row);
    return answer_call(slot, raw);
}

// A method whose receiver and arguments (and out record) all come in the
// integer registers, answered directly: its result in rax and rdx, or in
// xmm0 (Real). With the log off and no out cell among its arguments, each
// argument is checked in place as its kind says and the fresh result given;
// otherwise the words go to answer_call_words.
template <size_t>
using Word = uint64_t;

template <bool Self, bool Real, class Sequence>
struct DirectCall;

// Word I of a direct call checked as its argument, if it is one (the
// receiver is not; an out record comes after the arguments, unchecked).
template <bool Self, size_t I>
[[gnu::always_inline]] inline void check_given(const Slot& slot, uint64_t word) {
    if constexpr (I >= size_t{Self}) check_word(slot, static_cast<uint32_t>(I - Self), word);
}

template <bool Self, bool Real, size_t... I>
struct DirectCall<Self, Real, std::index_sequence<I...>> {
    using Result = std::conditional_t<Real, double, Regs>;
    static constexpr size_t kLast = sizeof...(I) > 0 ? sizeof...(I) - 1 : 0;  // an out record's word
    static Result answer(Word<I>... words, Slot* slot) {
        const uint64_t given[] = {words..., 0};
        Regs result;
        guard(*slot, [&]() __attribute__((always_inline)) {
            if constexpr (Self) self_ref(as<void*>(given[0]));
            if (!slot->plain || *g_log) {
                result = answer_call_words(*slot, given + Self);
                return;
            }
            (check_given<Self, I>(*slot, given[I]), ...);
            result = slot->give_fresh(slot->row->result, slot->row->out_result ? given[kLast] : 0);
        });
        if constexpr (Real)
            return std::bit_cast<double>(result.rax);
        else
            return result;
    }
};

template <bool Self, bool Real, size_t N>
void* direct_answer() {
    if constexpr (Self && N == 0)
        return nullptr;  // the receiver is a word
    else
        return address(&DirectCall<Self, Real, std::make_index_sequence<N>>::answer);
}

template <bool Self, bool Real, size_t... N>
void* direct_call_of(size_t words, std::index_sequence<N...>) {
    void* found = nullptr;
    ((found = words == N ? direct_answer<Self, Real, N>() : found), ...);
    return found;
}

// The direct answer of a method by receiver, result register and number
// of words (at most five: the slot takes the sixth register).
void* direct_call(bool self, bool real, size_t words) {
    constexpr auto upto = std::make_index_sequence<6>{};
    if (self) return real ? direct_call_of<true, true>(words, upto) : direct_call_of<true, false>(words, upto);
    return real ? direct_call_of<false, true>(words, upto) : direct_call_of<false, false>(words, upto);
}

// A member a rule word of the schema answers from the object model, its
// arguments after the receiver (a property getter's: none, and logged
// without them).
template <class Source>
[[gnu::always_inline]] inline Regs answer_rule(const Slot& slot, void* self, Source& source) {
    const Entry& row = *slot.row;
    Raw raw(source, row);
    ObjectRef object = self_of(self);
    const TypeInfo* declared = slot.declared != nullptr ? resolve(*slot.declared) : nullptr;
    // a method without arguments has none to log while the log is off
    if (row.count == 0 && (row.shape == Shape::AnswerGet || !*g_log))
        return slot.take(row.result, slot.rule(Asked{object, {}, declared, row.text}), raw.out);
    Values values(row, raw);
    return slot.take(row.result, slot.rule(Asked{object, values.view(), declared, row.text}), raw.out);
}

void run_answer(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    void* self = as<void*>(cursor.word());
    set_result(frame, answer_rule(slot, self, cursor));
}

// A rule's member whose arguments (and out record) all come in the integer
// registers after the receiver, answered directly.
template <bool Real, class Sequence>
struct DirectRule;

template <bool Real, size_t... I>
struct DirectRule<Real, std::index_sequence<I...>> {
    using Result = std::conditional_t<Real, double, Regs>;
    static Result answer(void* self, Word<I>... words, Slot* slot) {
        const uint64_t given[] = {words..., 0};
        Regs result;
        guard(*slot, [&]() __attribute__((always_inline)) {
            Words source{given};
            result = answer_rule(*slot, self, source);
        });
        if constexpr (Real)
            return std::bit_cast<double>(result.rax);
        else
            return result;
    }
};

template <bool Real, size_t... N>
void* direct_rule_of(size_t words, std::index_sequence<N...>) {
    void* found = nullptr;
    ((found = words == N + 1 ? address(&DirectRule<Real, std::make_index_sequence<N>>::answer) : found), ...);
    return found;
}

// The direct answer of a rule's member by result register and number of
// words, the receiver's with them (at most five).
void* direct_rule(bool real, size_t words) {
    constexpr auto upto = std::make_index_sequence<5>{};
    return real ? direct_rule_of<true>(words, upto) : direct_rule_of<false>(words, upto);
}

Value fresh_of_kind(const void* kind) { return fresh(*static_cast<const Kind*>(kind)); }

// A getter takes the receiver, then its out record if it has one.
template <class Give>
[[gnu::always_inline]] inline void get_value(Slot& slot, void* self, Give&& give) {
    const Entry& row = *slot.row;
    tzref::Object& object = self_ref(self);
    // A collection's count is the number of its items.
    if (slot.count && !items_of(object).empty()) return give(Value(static_cast<int64_t>(items_of(object).size())));
    FieldCell cell{&object, row.text, &slot.field_index};
    give(cell.get(fresh_of_kind, row.result));
}

void run_get(Slot& slot, Frame& frame) {
    uint64_t out = slot.row->out_result ? frame.ints[1] : 0;
    get_value(slot, as<void*>(frame.ints[0]),
              [&](const Value& value) { set_result(frame, slot.give(slot.row->result, value, out)); });
}

// A getter of a result in registers, answered directly.
template <class T>
typename T::Ret direct_get(void* self, Slot* slot) {
    typename T::Ret result{};
    guard(*slot, [&] {
        get_value(*slot, self, [&](const Value& value) { result = kind_object<T>(slot->row->result).out(value); });
    });
    return result;
}

void run_static_get(Slot& slot, Frame& frame) {
    const Entry& row = *slot.row;
    FieldCell cell{nullptr, row.text, nullptr};
    set_result(frame, slot.give(row.result, cell.get(fresh_of_kind, row.result), row.out_result ? frame.ints[0] : 0));
}

// A setter's argument stored in its cell, and logged: a kind that can read
// it in place does, into the value kept before; any other is read first,
// so a value that fails makes no cell.
template <class T>
Value* store_as(const FieldCell& cell, const Kind* k, uint64_t raw) {
    if constexpr (Readable<T>) {
        T kind = kind_object<T>(k);
        auto arg = as<typename T::Arg>(raw);
        if constexpr (requires(Value& v) { kind.store(v, arg); }) {
            record_arg(arg);
            Value* value = &cell.get();
            kind.store(*value, arg);
            return value;
        } else {
            Value value = kind.in(record_arg(arg));
            Value* stored = &cell.get();
            *stored = std::move(value);
            return stored;
        }
    } else {
        std::abort();
    }
}

Storer storer_of(const Kind& k) {
    return with_kind<Storer>(k, [](auto kind) -> Storer { return store_as<decltype(kind)>; });
}

[[gnu::always_inline]] inline void store_argument(Storer store, const FieldCell& cell, const Kind& k, uint64_t raw) {
    // the entry's line, when the log was on as the entry logged it
    const bool logging = *g_log;
    const LogMark mark = logging ? log_mark() : LogMark{};
    Value* kept = store(cell, &k, raw);
    if (logging && *g_log) log_values({kept, 1}, mark);
}

[[gnu::always_inline]] inline void set_value(Slot& slot, Storer store, void* self, uint64_t value) {
    tzref::Object& object = self_ref(self);
    store_argument(store, {&object, slot.row->text, &slot.field_index}, *slot.row->args[0], value);
}

void run_set(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    void* self = as<void*>(cursor.word());
    uint64_t value = cursor.take(*slot.row->args[0]);
    set_value(slot, slot.store, self, value);
}

// A setter answered directly, its value as its kind takes it.
template <class T>
void direct_set(void* self, typename T::Arg value, Slot* slot) {
    guard(*slot, [&] { set_value(*slot, store_as<T>, self, word_of(value)); });
}

void run_static_set(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    const Kind& kind = *slot.row->args[0];
    store_argument(slot.store, {nullptr, slot.row->text, nullptr}, kind, cursor.take(kind));
}

void run_get_item(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    void* self = as<void*>(cursor.word());
    auto index = as<int32_t>(cursor.word());
    uint64_t out = cursor.word();
    auto& items = items_of(*self_of(self));
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        frame.rax = 2;
        return;
    }
    slot.give(slot.row->result, items[static_cast<size_t>(index)], out);
    frame.rax = 0;
}

void run_set_item(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    void* self = as<void*>(cursor.word());
    auto index = as<int32_t>(cursor.word());
    uint64_t value = cursor.take(*slot.row->args[0]);
    auto& items = items_of(*self_of(self));
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        frame.rax = 2;
        return;
    }
    items[static_cast<size_t>(index)] = read_in(*slot.row->args[0], value);
    frame.rax = 0;
}

// The rows of the common shapes are answered directly: getters of a
// result in registers, setters, and methods whose arguments all come in
// integer registers; the others go through the frame.
void choose_direct(Slot& slot, const Entry& row) {
    bool ints = true;
    for (uint8_t i = 0; i < row.count; ++i) ints = ints && !in_vector_register(*row.args[i]);
    bool real = row.result != nullptr && !row.out_result && in_vector_register(*row.result);
    switch (row.shape) {
        case Shape::Get:
            if (row.out_result || row.result == nullptr || row.count != 0) return;
            return with_kind<void>(*row.result, [&](auto kind) {
                if constexpr (Giving<decltype(kind)>) use_direct(slot, address(&direct_get<decltype(kind)>), 1);
            });
        case Shape::Set:
            if (row.count != 1 || row.out_result) return;
            return with_kind<void>(*row.args[0], [&](auto kind) {
                if constexpr (Readable<decltype(kind)>)
                    use_direct(slot, address(&direct_set<decltype(kind)>), ints ? 2 : 1);
            });
        case Shape::Call:
        case Shape::StaticCall: {
            if (!ints) return;
            bool self = row.shape == Shape::Call;
            size_t words = self + row.count + row.out_result;
            if (words <= 5) use_direct(slot, direct_call(self, real, words), static_cast<int>(words));
            return;
        }
        case Shape::Answer:
        case Shape::AnswerGet: {
            if (!ints) return;
            size_t words = 1 + row.count + row.out_result;
            if (words <= 5) use_direct(slot, direct_rule(real, words), static_cast<int>(words));
            return;
        }
        default: return;
    }
}

Run run_of(Shape shape) {
    switch (shape) {
        case Shape::Ctor: return guarded<run_ctor>;
        case Shape::Keeping: return guarded<run_keeping>;
        case Shape::Call: return guarded<run_call>;
        case Shape::StaticCall: return guarded<run_static_call>;
        case Shape::Answer: return guarded<run_answer>;
        case Shape::AnswerGet: return guarded<run_answer>;
        case Shape::Get: return guarded<run_get>;
        case Shape::Set: return guarded<run_set>;
        case Shape::StaticGet: return guarded<run_static_get>;
        case Shape::StaticSet: return guarded<run_static_set>;
        case Shape::GetItem: return guarded<run_get_item>;
        case Shape::SetItem: return guarded<run_set_item>;
    }
    std::abort();
}

}  // namespace

void use_rules(const RuleWord* words, size_t count) { rule_words().assign(words, words + count); }

void add_entries(AssemblyRegistry* r, const Entry* rows, size_t count) {
    for (const Entry& row : std::span(rows, count)) {
        if (row.count > kMaxArgs) fail_registration("too many arguments", row.cls, row.name);
        Slot slot{{row.cls, row.name}, run_of(row.shape), &row};
        if (row.shape == Shape::Answer || row.shape == Shape::AnswerGet) {
            for (const RuleWord& word : rule_words())
                if (std::string_view(word.word) == row.detail) slot.rule = word.rule;
            if (slot.rule == nullptr) fail_registration("no answer for the rule word", row.cls, row.name);
        }
        slot.count = row.shape == Shape::Get && std::string_view(row.text) == "Count";
        static std::deque<std::vector<Checker>> checkers;  // kept while the assembly lives
        auto& own = checkers.emplace_back();
        slot.reals = false;
        for (uint8_t i = 0; i < row.count; ++i) {
            const Kind* arg = row.args[i];
            own.push_back(checker_of(*arg));
            slot.reals = slot.reals || in_vector_register(*arg);
            slot.outs = slot.outs || arg->code == K::Ref || arg->code == K::RefOut;
            slot.gives_back = slot.gives_back || arg->code == K::RefOut;
            if (needs_check(*arg)) (record_only(*arg) ? slot.records : slot.checks) |= uint32_t{1} << i;
        }
        slot.checkers = own.data();
        if (row.shape == Shape::Set || row.shape == Shape::StaticSet) slot.store = storer_of(*row.args[0]);
        slot.quiet = slot.checks == 0 && slot.records == 0 && !slot.outs && !row.out_result;
        slot.plain = !slot.outs;
        if (row.result != nullptr && declares(*row.result)) slot.declared = row.result;
        slot.give = giver_of(row.result);
        slot.give_fresh = fresh_giver_of(row.result);
        if (slot.rule != nullptr) slot.take = taker_of(row.result);
        choose_direct(slot, row);
        add_slot(r, slot);
    }
}

// ------------------------------------------------------- type operations

namespace {

int32_t enum_cell(Slot& slot, uint64_t out, int32_t value) {
    if (slot.flag)
        *as<uint8_t*>(out) = static_cast<uint8_t>(value);
    else
        *as<int32_t*>(out) = value;
    return 1;
}

// Each operation reads its arguments from the frame and leaves its status.
template <int32_t (*Op)(Slot&, Cursor&)>
void op_status(Slot& slot, Frame& frame) {
    Cursor cursor{frame};
    frame.rax = static_cast<uint32_t>(Op(slot, cursor));
}

template <int32_t (*Op)(Slot&, Cursor&)>
constexpr Run op = guarded<op_status<Op>>;

int32_t type_of(Slot& s, Cursor& c) { return class_type_of(s.type, as<void**>(c.word())); }
int32_t cast_to(Slot& s, Cursor& c) {
    auto source = as<const VariantArg*>(c.word());
    return class_cast_to(s.type, source, as<void**>(c.word()));
}
int32_t cast_as(Slot& s, Cursor& c) {
    auto source = as<void*>(c.word());
    return class_cast_as(s.type, source, as<void**>(c.word()));
}
int32_t reinterpret(Slot&, Cursor& c) {
    auto source = as<void*>(c.word());
    return class_reinterpret(source, as<void**>(c.word()));
}
int32_t is_assignable(Slot& s, Cursor& c) { return class_is_assignable(s.type, as<void*>(c.word())); }
int32_t is_assignable_variant(Slot& s, Cursor& c) {
    return variant_is_assignable(s.type, as<const VariantArg*>(c.word()));
}
int32_t value_cast_to(Slot& s, Cursor& c) {
    auto source = as<const VariantArg*>(c.word());
    return value_cast(s.type, source, as<void**>(c.word()));
}
int32_t cast_from(Slot&, Cursor& c) {
    auto self = as<void*>(c.word());
    auto type = as<void*>(c.word());
    return value_cast_from(self, type, as<void**>(c.word()));
}
int32_t value_reinterpret_op(Slot&, Cursor& c) {
    auto source = as<void*>(c.word());
    return value_reinterpret(source, as<void**>(c.word()));
}
int32_t get_type(Slot&, Cursor& c) {
    auto self = as<void*>(c.word());
    return interface_get_type(self, as<void**>(c.word()));
}

// The enumeration entries write and take values in a cell of the
// enumeration's width.
int32_t enum_cast_to(Slot& s, Cursor& c) {
    auto source = as<const VariantArg*>(c.word());
    uint64_t out = c.word();
    int32_t value = 0;
    int32_t status = enum_cast(s.type, source, &value);
    if (status != 0) enum_cell(s, out, value);
    return status;
}
int32_t enum_cast_as(Slot& s, Cursor& c) {
    VariantArg record{0, as<void*>(c.word())};
    uint64_t out = c.word();
    int32_t value = 0;
    int32_t status = enum_cast(s.type, &record, &value);
    if (status != 0) enum_cell(s, out, value);
    return status;
}
int32_t enum_reinterpret(Slot& s, Cursor& c) {
    enum_cast_as(s, c);
    return 1;
}
int32_t enum_value(Slot& s, Cursor& c) {
    uint64_t raw = c.word();
    return s.flag ? as<uint8_t>(raw) : as<int32_t>(raw);
}
int32_t as_uni_enum(Slot& s, Cursor& c) {
    int32_t value = enum_value(s, c);
    return enum_as_object(s.type, value, as<void**>(c.word()));
}
int32_t enum_get_type(Slot& s, Cursor& c) {
    enum_value(s, c);
    return class_type_of(s.type, as<void**>(c.word()));
}

template <void* (*Make)()>
void make_handle(Slot&, Frame& frame) {
    frame.rax = reinterpret_cast<uintptr_t>(Make());
}

template <void* (*Make)()>
constexpr Run handle_of = guarded<make_handle<Make>>;

void add_op(AssemblyRegistry* r, const char* cls, const char* name, Run run, const char* type, bool flag = false) {
    Slot slot{{cls, name}, run};
    slot.type = type;
    slot.flag = flag;
    slot.reals = false;  // handles, records, out cells and enumeration values only
    add_slot(r, slot);
}

}  // namespace

void class_ops(AssemblyRegistry* r, const char* cls, const char* type) {
    add_op(r, cls, "btp_TypeOf", op<type_of>, type);
    add_op(r, cls, "btp_CastTo", op<cast_to>, type);
    add_op(r, cls, "btp_ReInterpretObj", op<reinterpret>, type);
    add_op(r, cls, "btp_CastAs", op<cast_as>, type);
    add_op(r, cls, "btp_IsAssignable", op<is_assignable>, type);
}

void static_class_ops(AssemblyRegistry* r, const char* cls, const char* type) {
    add_op(r, cls, "btp_TypeOf", op<type_of>, type);
}

namespace {

// The type operations of a type whose casts and assignability test take
// records (interfaces bound as classes, enumerators, indexed collections).
void record_ops(AssemblyRegistry* r, const char* cls, const char* type) {
    add_op(r, cls, "btp_TypeOf", op<type_of>, type);
    add_op(r, cls, "btp_CastTo", op<cast_to>, type);
    add_op(r, cls, "btp_CastAs", op<cast_to>, type);
    add_op(r, cls, "btp_IsAssignable", op<is_assignable_variant>, type);
}

}  // namespace

// A managed interface bound as a sealed class: the record operations and
// the extra-binding handle.
void interface_class_ops(AssemblyRegistry* r, const char* cls, const char* type) {
    record_ops(r, cls, type);
    add_op(r, cls, "btp_GetTpExtraBind", handle_of<interface_extra_bind>, type);
}

void interface_ops(AssemblyRegistry* r, const char* cls, const char* type) {
    interface_class_ops(r, cls, type);
    add_op(r, cls, "btp_GetType", op<get_type>, type);
}

// The type operations of a value type (btp_CastFrom only where it has one).
void value_ops(AssemblyRegistry* r, const char* cls, const char* type, bool cast_from_op) {
    add_op(r, cls, "btp_TypeOf", op<type_of>, type);
    add_op(r, cls, "btp_CastTo", op<value_cast_to>, type);
    if (cast_from_op) add_op(r, cls, "btp_CastFrom", op<cast_from>, type);
    add_op(r, cls, "btp_ReInterpretObj", op<value_reinterpret_op>, type);
    add_op(r, cls, "btp_CastAs", op<value_cast_to>, type);
    add_op(r, cls, "btp_IsAssignable", op<is_assignable_variant>, type);
    add_op(r, cls, "btp_GetTpExtraBind", handle_of<value_extra>, type);
    add_op(r, cls, "btp_GetTpExtraTie", handle_of<value_extra>, type);
}

void enum_ops(AssemblyRegistry* r, const char* cls, const char* type, bool byte_wide) {
    add_op(r, cls, "btp_TypeOf", op<type_of>, type, byte_wide);
    add_op(r, cls, "btp_CastTo", op<enum_cast_to>, type, byte_wide);
    add_op(r, cls, "btp_ReInterpretObj", op<enum_reinterpret>, type, byte_wide);
    add_op(r, cls, "btp_AsUniEnum", op<as_uni_enum>, type, byte_wide);
    add_op(r, cls, "btp_CastAs", op<enum_cast_as>, type, byte_wide);
    add_op(r, cls, "btp_IsAssignable", op<is_assignable>, type, byte_wide);
    add_op(r, cls, "btp_GetType", op<enum_get_type>, type, byte_wide);
}

void foreign_assignable(AssemblyRegistry* r, const char* helper, const char* type) {
    add_op(r, helper, "btp_IsAssignable", op<is_assignable_variant>, type);
}

void define_types(AssemblyRegistry* r, const Definition* rows, size_t count) {
    for (const Definition& row : std::span(rows, count)) {
        switch (row.what) {
            case Def::Enum: define_enum(row.name); break;
            case Def::Class: define_class(row.name, row.other); break;
            case Def::Value: define_value(row.name); break;
            case Def::Interface: define_interface(row.name); break;
            case Def::Implements: define_implements(row.name, row.other); break;
            case Def::ElementType: define_element_type(row.name, row.other); break;
            case Def::Foreign: foreign_assignable(r, row.name, row.other); break;
        }
    }
}

// ------------------------------------------------- Python collections as arguments

namespace {

// One element as the module's converter writes it for the managed side:
// records given by address are filled in place; a type object comes with
// a temporary Python object to release.
template <class R>
struct ElementSlot {
    using Arg = typename R::Arg;
    static constexpr bool kByAddress = std::is_pointer_v<Arg> && std::is_const_v<std::remove_pointer_t<Arg>>;
    using Local = std::conditional_t<kByAddress, std::remove_const_t<std::remove_pointer_t<Arg>>, Arg>;
    static Value in(const R& kind, Local& local) {
        if constexpr (kByAddress)
            return kind.in(&local);
        else
            return kind.in(local);
    }
    static void release(Local&) {}
};

template <>
struct ElementSlot<TypeValue> {
    struct Local {
        void* handle;
        PyObj* temp;
    };
    static Value in(const TypeValue&, Local& local) { return TypeValue::in(local.handle); }
    static void release(Local& local) { xdec_ref(local.temp); }
};

// A byte-array element: the module's callback fills a PyBytesArg whose
// buffer view lives in storage the managed side gives (its size from the
// buffer table), and the view is released after use.
template <>
struct ElementSlot<Bytes> {
    struct Local {
        BytesArg arg;
        alignas(16) unsigned char view[256];
        Local() : arg{0, view, nullptr, 0} {
            void** buffer = static_cast<void**>(callback_table(2));
            if (reinterpret_cast<int32_t (*)()>(buffer[0])() > static_cast<int32_t>(sizeof(view)))
                throw_managed("System.InvalidOperationException", "the buffer view does not fit");
            reinterpret_cast<void (*)(void*)>(buffer[1])(view);
        }
    };
    static Value in(const Bytes&, Local& local) { return Bytes::in(&local.arg); }
    static void release(Local& local) {
        if (local.arg.held)
            reinterpret_cast<void (*)(void*)>(static_cast<void**>(callback_table(2))[3])(local.arg.view);
        local.arg.held = 0;
    }
};

// Puts the element the callback wrote into the collection, then releases
// the item and the record's temporary (also when the element throws).
template <class R>
void take_element(const R& kind, tzref::Object& collection, typename ElementSlot<R>::Local& local, PyObj* item) {
    struct Release {
        PyObj* item;
        typename ElementSlot<R>::Local& local;
        ~Release() {
            ElementSlot<R>::release(local);
            xdec_ref(item);
        }
    } release{item, local};
    collection.items.push_back(ElementSlot<R>::in(kind, local));
}

// The items of a Python list (kind 2) or sequence (kind 3), as many as its
// length tells, read one by one through the module's callback at table
// position pos (a sequence that ends early ends the reading); an item that fails
// to convert stops the member (its exception stays pending for the caller).
template <class R>
Value read_items(const R& kind, const char* type, PyObj* python, bool sequence, int pos) {
    Serving calling_out;  // Python code reading the items may reach entries
    void* fn = generic_callback(pos);
    // the count first, as a managed array made from a list or sequence asks
    // for it: a length that does not fit fails here, not after the items
    int32_t count = python_length(python, sequence);
    if (count < 0) throw PythonErrorPending{};
    if (count > items::kMaxItems) items::out_of_memory();
    ObjectRef collection = make_object(require_type(type));
    for (int32_t i = 0; i < count; ++i) {
        typename ElementSlot<R>::Local local{};
        PyObj* item = nullptr;
        int32_t code = sequence ? reinterpret_cast<int32_t (*)(PyObj*, int32_t, PyObj**, void*)>(fn)(python, i, &item, &local)
                                : reinterpret_cast<int32_t (*)(PyObj*, int32_t, void*)>(fn)(python, i, &local);
        if (code == -2) {
            clear_python_error();
            break;
        }
        if (code != 0) throw PythonErrorPending{};
        take_element(kind, *collection, local, item);
    }
    return collection;
}

// The items of a Python iterable (kind 2) read through an iterator the
// collection callbacks make, step by step through the module's callback at
// table position pos.
template <class R>
Value read_iterable(const R& kind, const char* type, PyObj* python, int pos) {
    Serving calling_out;  // Python code reading the items may reach entries
    void* fn = generic_callback(pos);
    PyObj* iterator = reinterpret_cast<PyObj* (*)(PyObj*)>(static_cast<void**>(callback_table(4))[4])(python);
    if (iterator == nullptr) throw PythonErrorPending{};
    struct Owned {
        PyObj* iterator;
        ~Owned() { xdec_ref(iterator); }
    } owned{iterator};
    ObjectRef collection = make_object(require_type(type));
    for (;;) {
        typename ElementSlot<R>::Local local{};
        PyObj* item = nullptr;
        int32_t code = reinterpret_cast<int32_t (*)(PyObj*, PyObj**, void*)>(fn)(iterator, &item, &local);
        if (code == 1) break;
        if (code != 0) throw PythonErrorPending{};
        take_element(kind, *collection, local, item);
    }
    return collection;
}

Value read_python_items(const Kind& element, const char* type, PyObj* python, bool sequence, int pos) {
    return with_kind<Value>(element, [&](auto kind) -> Value {
        if constexpr (Readable<decltype(kind)>)
            return read_items(kind, type, python, sequence, pos);
        else
            std::abort();
    });
}

Value read_python_iterable(const Kind& element, const char* type, PyObj* python, int pos) {
    return with_kind<Value>(element, [&](auto kind) -> Value {
        if constexpr (Readable<decltype(kind)>)
            return read_iterable(kind, type, python, pos);
        else
            std::abort();
    });
}

// ------------------------------------------------------ generic collections

// Generic arrays and lists: the one collection behaviour (items:: of
// interop.h) with elements of the slot's kind converted in and out. Each
// answer reads the receiver, then its arguments.
struct ItemCall {
    Slot& slot;
    Frame& frame;
    Cursor cursor{frame};
    void* self = as<void*>(cursor.word());
    int32_t number() { return as<int32_t>(cursor.word()); }
    Value element() { return read_in(*slot.element, cursor.take(*slot.element)); }
    const VariantArg* record() { return as<const VariantArg*>(cursor.word()); }
    void status(int32_t value) { frame.rax = static_cast<uint32_t>(value); }
    void give_item(const Value& item, uint64_t out) {
        Regs result = slot.give(slot.element, item, out);
        if (out == 0) set_result(frame, result);
    }
};

template <void (*Op)(ItemCall&)>
void item_call(Slot& slot, Frame& frame) {
    ItemCall call{slot, frame};
    Op(call);
}

template <void (*Op)(ItemCall&)>
constexpr Run item_op = guarded<item_call<Op>>;

void length(ItemCall& c) { c.status(items::length(c.self)); }
void contains(ItemCall& c) { c.status(items::contains(c.self, c.element()) ? 1 : 0); }
void count_of(ItemCall& c) { c.status(items::count(c.self, c.element())); }
void get(ItemCall& c) {
    int32_t index = c.number();
    uint64_t out = c.cursor.word();
    const Value* item = items::at(c.self, index);
    if (item == nullptr) return c.status(2);
    c.give_item(*item, out);
    c.status(0);
}
// A stream element read without the check comes back in an out record.
void get_nocheck(ItemCall& c) {
    int32_t index = c.number();
    c.give_item(items::at_checked(c.self, index), 0);
}
void get_nocheck_out(ItemCall& c) {
    int32_t index = c.number();
    uint64_t out = c.cursor.word();
    c.give_item(items::at_checked(c.self, index), out);
    c.status(0);
}
void set(ItemCall& c) {
    int32_t index = c.number();
    c.status(items::set(c.self, index, c.element()));
}
void set_nocheck(ItemCall& c) {
    int32_t index = c.number();
    items::set_checked(c.self, index, c.element());
    c.status(0);
}
void add(ItemCall& c) {
    items::add(c.self, c.element());
    c.status(0);
}
void remove(ItemCall& c) { c.status(items::remove(c.self, c.element())); }
void clear(ItemCall& c) {
    items::clear(c.self);
    c.status(0);
}
void insert(ItemCall& c) {
    int32_t index = c.number();
    items::insert(c.self, index, c.element());
    c.status(0);
}
void remove_at(ItemCall& c) { c.status(items::remove_at(c.self, c.number())); }
void pop(ItemCall& c) {
    int32_t given = c.number();
    int32_t index = c.number();
    uint64_t out = c.cursor.word();
    Value item;
    int32_t code = items::pop(c.self, given, index, &item);
    if (code == 0) c.give_item(item, out);
    c.status(code);
}
void concat(ItemCall& c) { c.status(items::inplace_concat(c.self, c.record())); }
void repeat(ItemCall& c) {
    items::inplace_repeat(c.self, c.number());
    c.status(0);
}
void set_items(ItemCall& c) {
    const VariantArg* source = c.record();
    int32_t start = c.number();
    int32_t count = c.number();
    int32_t step = c.number();
    c.status(items::set_items(c.self, source, start, count, step));
}
void remove_items(ItemCall& c) {
    int32_t start = c.number();
    int32_t count = c.number();
    int32_t step = c.number();
    items::remove_items(c.self, start, count, step, c.slot.flag);
    c.status(0);
}
void reverse(ItemCall& c) {
    items::reverse(c.self);
    c.status(0);
}
void sort(ItemCall& c) {
    items::sort(c.self, c.number());
    c.status(0);
}
void index_by(ItemCall& c) {
    int32_t has_start = c.number();
    int32_t start = c.number();
    int32_t has_stop = c.number();
    int32_t stop = c.number();
    c.status(items::index_by(c.self, has_start, start, has_stop, stop, c.element()));
}
void ensure_capacity(ItemCall& c) {
    items::ensure_capacity(c.self, c.number());
    c.status(0);
}
// An enumerator's next item given, or 1 at its end.
template <class Give>
[[gnu::always_inline]] inline int32_t next_item(void* self, Give&& give) {
    tzref::Object& enumerator = self_ref(self);  // the module's iterator holds it meanwhile
    if (!enumerator.source) throw_managed("System.InvalidOperationException", "not an enumerator");
    auto& items = items_of(*enumerator.source);
    if (enumerator.position >= items.size()) return 1;
    give(items[enumerator.position++]);
    return 0;
}

void move_next(ItemCall& c) {
    uint64_t out = c.cursor.word();
    c.status(next_item(c.self, [&](const Value& item) { c.give_item(item, out); }));
}

// MoveNext answered directly, its item given as its element kind gives it.
template <class T>
int32_t direct_move_next(void* self, uint64_t out, Slot* slot) {
    int32_t status = 0;
    guard(*slot, [&]() __attribute__((always_inline)) {
        status = next_item(self, [&](const Value& item) { give_as<T>(slot->element, item, out); });
    });
    return status;
}

void* direct_move_next_of(const Kind& element) {
    return with_kind<void*>(element, [](auto kind) { return address(&direct_move_next<decltype(kind)>); });
}
void enumerator_of(ItemCall& c) { c.status(get_enumerator(c.self, as<VariantArg*>(c.cursor.word()))); }

void add_item_op(AssemblyRegistry* r, const char* cls, const char* name, Run run, const Kind* element,
                 bool flag = false, void* direct = nullptr, int words = 0) {
    Slot slot{{cls, name}, run};
    slot.element = element;
    slot.give = giver_of(element);
    slot.flag = flag;
    slot.reals = in_vector_register(*element);  // the other arguments are handles and numbers
    if (direct != nullptr) use_direct(slot, direct, words);
    add_slot(r, slot);
}

bool out_record(const Kind& element) {
    return with_kind<bool>(element, [](auto kind) {
        if constexpr (Giving<decltype(kind)>)
            return std::is_same_v<typename decltype(kind)::Ret, VariantArg>;
        else
            return false;
    });
}

// The answer of each item entry of the generic collections, by the entry's
// name (out: the answer for an element given in an out record, where it
// differs).
struct ItemAnswer {
    const char* name;
    Run run;
    Run out = nullptr;
};

constexpr ItemAnswer kItemAnswers[] = {
    {"SqLength", item_op<length>},
    {"SqContains", item_op<contains>},
    {"SqGetItem", item_op<get>},
    {"SqGetItemNoCheck", item_op<get_nocheck>, item_op<get_nocheck_out>},
    {"SqSetItem", item_op<set>},
    {"SqSetItemNoChek", item_op<set_nocheck>},
    {"Add", item_op<add>},
    {"Remove", item_op<remove>},
    {"Clear", item_op<clear>},
    {"Insert", item_op<insert>},
    {"RemoveAt", item_op<remove_at>},
    {"Pop", item_op<pop>},
    {"SqInplaceConcat", item_op<concat>},
    {"SqInplaceRepeat", item_op<repeat>},
    {"MpSetItems", item_op<set_items>},
    {"MpRemoveItems", item_op<remove_items>},
    {"Reverse", item_op<reverse>},
    {"Sort", item_op<sort>},
    {"IndexBy", item_op<index_by>},
    {"CountOf", item_op<count_of>},
    {"EnsureCapacity", item_op<ensure_capacity>},
};

// The item entries of each collection class, in their binding order.
constexpr const char* kArrayItems[] = {"SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
                                       "SqSetItemNoChek", "MpSetItems", "Reverse", "Sort", "IndexBy", "CountOf"};
constexpr const char* kListItems[] = {
    "SqLength", "Add", "Remove", "Clear", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
    "SqSetItemNoChek", "Insert", "RemoveAt", "Pop", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf", "EnsureCapacity"};
// An indexed collection: its collection class, then its IList class.
constexpr const char* kICollectionItems[] = {"SqLength",        "Add",             "Remove",     "Clear",
                                             "SqInplaceConcat", "SqInplaceRepeat", "SqContains", "CountOf"};
constexpr const char* kIListItems[] = {
    "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert", "RemoveAt", "Pop", "SqInplaceConcat",
    "SqInplaceRepeat", "MpSetItems", "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf"};

// Adds the named item entries of class cls for the element kind e
// (lowest_first: MpRemoveItems removes the lowest index first).
void item_entries(AssemblyRegistry* r, const char* cls, std::span<const char* const> names, const Kind* e,
                  bool lowest_first = false) {
    const bool in_record = out_record(*e);
    for (std::string_view name : names) {
        const ItemAnswer* answer = std::find_if(std::begin(kItemAnswers), std::end(kItemAnswers),
                                                [&](const ItemAnswer& a) { return a.name == name; });
        if (answer == std::end(kItemAnswers)) fail_registration("no answer for the item entry", cls, name.data());
        add_item_op(r, cls, answer->name, in_record && answer->out != nullptr ? answer->out : answer->run, e,
                    lowest_first && name == "MpRemoveItems");
    }
}

}  // namespace

// The enumerable and enumerator classes of one element id.
void generic_iteration(AssemblyRegistry* r, const char* able, const char* iter, const Kind* e) {
    add_item_op(r, able, "GetEnumerator", item_op<enumerator_of>, e);
    add_item_op(r, iter, "MoveNext", item_op<move_next>, e, false, direct_move_next_of(*e), 2);
    record_ops(r, iter, "Tazvel.Reference.Enumerator");
}

void generic_array(AssemblyRegistry* r, const char* cls, const char* type, const Kind* e) {
    item_entries(r, cls, kArrayItems, e);
    class_ops(r, cls, type);
}

void generic_assignable(AssemblyRegistry* r, const char* cls, const char* type) {
    add_op(r, cls, "btp_IsAssignable", op<is_assignable>, type);
}

void generic_list(AssemblyRegistry* r, const char* cls, const char* type, const Kind* e) {
    item_entries(r, cls, kListItems, e, true);
    class_ops(r, cls, type);
}

// An indexed collection: the IList class and its collection class.
void generic_ilist(AssemblyRegistry* r, const char* ilist, const char* icol, const char* type, const Kind* e) {
    item_entries(r, icol, kICollectionItems, e);
    item_entries(r, ilist, kIListItems, e);
    record_ops(r, ilist, type);
}

// The enumerable of strings has type operations; the one of Person
// answers whether an object is one.
void generic_iterable_ops(AssemblyRegistry* r, const char* able, const char* type) { record_ops(r, able, type); }

void generic_iterable_param(AssemblyRegistry* r, const char* able, const char* type) {
    add_op(r, able, "btp_IsAssignable", op<is_assignable_variant>, type);
}

}  // namespace tzrk

