// The managed side of stream wrappers: SiApiStream over managed streams.
// The reference streams are memory streams ("System.IO.MemoryStream",
// deriving "System.IO.Stream"): their bytes, position and capabilities
// live in the object's fields.
//
//   fields "data"     the bytes (std::vector<uint8_t>)
//          "position" the position (int64_t)
//          "flags"    kNotSeekable | kNotReadable | kNotWritable (int64_t)
//          "chunk"    the most bytes one Read delivers, 0 for no bound (int64_t)
// A closed (or disposed) stream is one whose object is disposed.
#include <algorithm>
#include <cstring>
#include <limits>

#include "interop.h"

namespace tzref::interop {

// Stream capabilities a test can take away.
constexpr int32_t kNotSeekable = 1;
// Each capability is one bit, so they combine: flags of 6 (2 | 4) leave a stream that can seek but
// neither read nor write.
constexpr int32_t kNotReadable = 2;
constexpr int32_t kNotWritable = 4;

namespace {

constexpr char kStreamType[] = "System.IO.Stream";
constexpr char kMemoryStreamType[] = "System.IO.MemoryStream";

const TypeInfo* stream_type() {
    const TypeInfo* type = find_type(kStreamType);
    // The type is defined, and its interface added, only when no earlier call has done so.
    if (type == nullptr) {
        type = define_type(kStreamType, "System.Object");
        add_interface(type, "System.IDisposable");
    }
    return type;
}

const TypeInfo* memory_stream_type() {
    // Called for its effect: the base type must exist before a type deriving from it is defined by
    // name.
    stream_type();
    return define_type(kMemoryStreamType, kStreamType);
}

template <class T>
T& field(Object& object, const char* name, T initial) {
    Value& value = object.fields[name];
    // A field that is missing, or holds another kind of value, is reset to initial, so the
    // std::get below cannot fail. The result refers to the stored value, and writing through it
    // changes the object.
    if (!std::holds_alternative<T>(value)) value = initial;
    return std::get<T>(value);
}

// A managed stream as its fields.
struct StreamState {
    // Declared first because members are initialized in this order and the others read through it;
    // the constructor has by then moved its parameter away. It also keeps the object alive while
    // data and position refer into its fields.
    ObjectRef object;
    std::vector<uint8_t>& data;
    int64_t& position;
    // flags and chunk are copies, unlike data and position, so assigning to them here would not
    // change the stream.
    int64_t flags;
    int64_t chunk;

    explicit StreamState(ObjectRef o)
        : object(std::move(o)),
          data(field<std::vector<uint8_t>>(*object, "data", {})),
          position(field<int64_t>(*object, "position", 0)),
          flags(field<int64_t>(*object, "flags", 0)),
          chunk(field<int64_t>(*object, "chunk", 0)) {}

    bool closed() const { return object->disposed; }
    // A closed stream fails whatever its flags are. With flags of 5 (1 | 4), an open stream still
    // passes for kNotReadable, since 5 & 2 is 0.
    bool can(int32_t flag) const { return !closed() && (flags & flag) == 0; }
    int64_t length() const { return static_cast<int64_t>(data.size()); }
};

// The type is checked before StreamState is built, because building one adds missing stream fields
// to the object.
StreamState open_stream(void* handle) {
    ObjectRef object = require_object(handle);
    if (!object->type->is_assignable_to(stream_type()))
        throw_managed("System.InvalidCastException", "Unable to cast object of type '" + object->type->name +
                                                         "' to type 'System.IO.Stream'.");
    StreamState stream(object);
    if (stream.closed()) throw_managed("System.ObjectDisposedException", "Cannot access a closed Stream.");
    return stream;
}

StreamState stream_for(void* handle, int32_t capability, const char* refusal) {
    StreamState stream = open_stream(handle);
    // Reached only for an open stream, so a closed one reports ObjectDisposedException and not the
    // refusal text.
    if (!stream.can(capability)) throw_managed("System.NotSupportedException", refusal);
    return stream;
}

StreamState seekable_stream(void* handle) {
    return stream_for(handle, kNotSeekable, "Stream does not support seeking.");
}

void check_count(int32_t count) {
    if (count < 0)
        throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
}

}  // namespace

// Stream.Read and Stream.Write, which the entries log and the assemblies'
// own members call for the streams they are given.
int32_t read_stream(void* handle, void* destination, int32_t count) {
    // Checked before the handle is looked up, so a negative count is reported even for a closed
    // stream.
    check_count(count);
    StreamState stream = stream_for(handle, kNotReadable, "Stream does not support reading.");
    // The position may lie past the end after a seek; the clamp to 0 then makes the read deliver
    // nothing instead of a negative count.
    int64_t available = std::max<int64_t>(0, stream.length() - stream.position);
    int64_t take = std::min<int64_t>(available, count);
    // Forces short reads, so a caller must loop until it gets 0. With 10 bytes, position 4, count
    // 20 and chunk 3, available is 6, take becomes 3 and the position moves to 7.
    if (stream.chunk > 0) take = std::min(take, stream.chunk);
    if (take > 0) std::memcpy(destination, stream.data.data() + stream.position, static_cast<size_t>(take));
    stream.position += take;
    return static_cast<int32_t>(take);
}

void write_stream(void* handle, const void* source, int32_t count) {
    check_count(count);
    StreamState stream = stream_for(handle, kNotWritable, "Stream does not support writing.");
    const int64_t end = stream.position + count;
    // The buffer only grows here; a write inside the existing bytes overwrites them and keeps the
    // rest. Writing 3 bytes at position 10 of a 4-byte stream resizes it to 13, and the gap from 4
    // to 9 is filled with zeros. The resize must come before the copy, which needs the room.
    if (end > static_cast<int64_t>(stream.data.size())) stream.data.resize(static_cast<size_t>(end));
    if (count > 0) std::memcpy(stream.data.data() + stream.position, source, static_cast<size_t>(count));
    stream.position = end;
}

namespace {

// ------------------------------------------------------------ entries

// A closed stream can do nothing; the flags never throw.
template <int32_t Capability>
bool can_do(void* handle) {
    ObjectRef object = require_object(handle);
    // An object of another type answers false here, where the other operations would throw
    // InvalidCastException.
    if (!object->type->is_assignable_to(stream_type())) return false;
    return StreamState(object).can(Capability);
}

int64_t length(void* handle) { return seekable_stream(handle).length(); }

int64_t position(void* handle) { return seekable_stream(handle).position; }

// Sets the mark that closed() reads, so closing twice does no harm. The bytes stay in the object's
// fields, where memory_stream_bytes can still read them.
void close(void* handle) { require_object(handle)->disposed = true; }

// Nothing is buffered, so the call serves only for its checks: the handle must be an open stream.
void flush(void* handle) { open_stream(handle); }

int32_t read(void* handle, void* destination, int32_t count) {
    // Logged ahead of the checks, so a call that then throws has already passed its arguments to
    // the log.
    log_args(std::to_string(count));
    return read_stream(handle, destination, count);
}

int64_t seek(void* handle, int64_t offset, int32_t origin) {
    log_args(std::to_string(offset) + ", " + std::to_string(origin));
    StreamState stream = seekable_stream(handle);
    if (origin < 0 || origin > 2) throw_managed("System.ArgumentException", "Invalid seek origin.");
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: offset -3
    // with origin 2 on 10 bytes gives 7.
    const int64_t base = origin == 0 ? 0 : origin == 1 ? stream.position : stream.length();
    int64_t target;
    // An overflowing sum fails like a negative target, and the position is left as it was. A
    // target past the end is accepted; the bytes are not extended until a write.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw_managed("System.IO.IOException",
                      "An attempt was made to move the position before the beginning of the stream.");
    stream.position = target;
    return target;
}

int64_t set_length(void* handle, int32_t at_position, int64_t length) {
    log_args(std::to_string(at_position) + ", " + std::to_string(length));
    StreamState stream = seekable_stream(handle);
    // Seeking was checked just above, so changing the length needs both capabilities.
    if (!stream.can(kNotWritable)) throw_managed("System.NotSupportedException", "Stream does not support writing.");
    // With at_position 1 the length argument is ignored and the stream is cut, or extended, to its
    // current position.
    if (at_position == 1) length = stream.position;
    if (length < 0 || length > std::numeric_limits<int32_t>::max())
        throw_managed("System.ArgumentOutOfRangeException",
                      "Stream length must be non-negative and less than 2^31 - 1 - origin. (Parameter 'value')");
    stream.data.resize(static_cast<size_t>(length));
    // Shortening pulls the position back to the new end: cutting to 4 bytes with the position at 9
    // leaves it at 4. Lengthening leaves it alone.
    stream.position = std::min(stream.position, length);
    return length;
}

void write(void* handle, const void* source, int32_t count) {
    log_args(std::to_string(count));
    write_stream(handle, source, count);
}

// ---------------------------------------------------- type operations

bool is_stream(const ObjectRef& object) { return object && object->type->is_assignable_to(stream_type()); }

int32_t is_assignable(void* handle) { return is_stream(object_of(handle)) ? 1 : 0; }

int32_t type_of(void** out) {
    *out = new_handle(make_type_object(stream_type()));
    return 1;
}

// Returns 1 with a new handle to the same object, or 0 with out untouched when the value is not a
// stream. A kind other than 0 or 1 holds no handle and counts as no object.
int32_t cast_to(const VariantArg* value, void** out) {
    if (value->kind == 0 && value->value == nullptr) {
        *out = nullptr;  // a null reference casts to null
        return 1;
    }
    ObjectRef object = value->kind == 0 || value->kind == 1 ? object_of(value->value) : nullptr;
    if (!is_stream(object)) return 0;
    *out = new_handle(object);
    return 1;
}

// Takes a bare handle instead of a record and has no separate answer for null: whatever does not
// lead to a stream object gives 0.
int32_t cast_as(void* handle, void** out) {
    ObjectRef object = object_of(handle);
    if (!is_stream(object)) return 0;
    *out = new_handle(object);
    return 1;
}

// Reinterpreting a managed object as a stream: a cast that must succeed.
int32_t reinterpret_obj(void* handle, void** out) {
    // Null is passed through as null; any other handle must lead to a stream, and failure is an
    // exception here, not a returned 0.
    if (handle == nullptr) {
        *out = nullptr;
        return 1;
    }
    ObjectRef object = require_object(handle);
    if (!is_stream(object))
        throw_managed("System.InvalidCastException",
                      "Unable to cast object of type '" + object->type->name + "' to type 'System.IO.Stream'.");
    *out = new_handle(object);
    return 1;
}

constexpr char kClass[] = "Tazvel.Braxil.Interop.SiApiStream";

// Makes a named constant for each method, since add_entry takes the entry name as a template
// argument.
#define TZREF_STREAM_ENTRY(var, method) constexpr EntryName var{kClass, method};
TZREF_STREAM_ENTRY(kCanRead, "CanRead")
TZREF_STREAM_ENTRY(kCanSeek, "CanSeek")
TZREF_STREAM_ENTRY(kCanWrite, "CanWrite")
TZREF_STREAM_ENTRY(kLength, "Length")
TZREF_STREAM_ENTRY(kPosition, "Position")
TZREF_STREAM_ENTRY(kClose, "Close")
TZREF_STREAM_ENTRY(kFlush, "Flush")
TZREF_STREAM_ENTRY(kRead, "Read")
TZREF_STREAM_ENTRY(kSeek, "Seek")
TZREF_STREAM_ENTRY(kSetLength, "SetLength")
TZREF_STREAM_ENTRY(kWrite, "Write")
TZREF_STREAM_ENTRY(kIsAssignable, "btp_IsAssignable")
TZREF_STREAM_ENTRY(kTypeOf, "btp_TypeOf")
TZREF_STREAM_ENTRY(kCastTo, "btp_CastTo")
TZREF_STREAM_ENTRY(kReInterpretObj, "btp_ReInterpretObj")
TZREF_STREAM_ENTRY(kCastAs, "btp_CastAs")
#undef TZREF_STREAM_ENTRY

}  // namespace

// A new memory stream over bytes, positioned at 0.
ObjectRef make_memory_stream(std::vector<uint8_t> bytes, int32_t flags, int32_t chunk) {
    // The four fields are set with exactly the kinds StreamState asks for; a plain int32_t in
    // place of int64_t would be a different kind, and field would reset it to 0.
    ObjectRef object = make_object(memory_stream_type());
    object->fields["data"] = std::move(bytes);
    object->fields["position"] = int64_t{0};
    object->fields["flags"] = int64_t{flags};
    object->fields["chunk"] = int64_t{chunk};
    return object;
}

// The bytes of a memory stream, open or closed.
const std::vector<uint8_t>& memory_stream_bytes(void* handle) {
    ObjectRef object = require_object(handle);
    if (!is_stream(object)) throw_managed("System.InvalidCastException", "not a stream");
    // The reference points into the object's fields, not into the temporary StreamState, so it
    // lasts as long as the object keeps that field.
    return StreamState(object).data;
}

void register_stream_classes(AssemblyRegistry* registry) {
    // Defines both stream types before an entry can be called; the returned type is not needed
    // here.
    memory_stream_type();
    // The template argument is the flag that takes the ability away, so CanRead is true when
    // kNotReadable is not set.
    add_entry<kCanRead, can_do<kNotReadable>>(registry);
    add_entry<kCanSeek, can_do<kNotSeekable>>(registry);
    add_entry<kCanWrite, can_do<kNotWritable>>(registry);
    add_entry<kLength, length>(registry);
    add_entry<kPosition, position>(registry);
    add_entry<kClose, close>(registry);
    add_entry<kFlush, flush>(registry);
    add_entry<kRead, read>(registry);
    add_entry<kSeek, seek>(registry);
    add_entry<kSetLength, set_length>(registry);
    add_entry<kWrite, write>(registry);
    add_entry<kIsAssignable, is_assignable>(registry);
    add_entry<kTypeOf, type_of>(registry);
    add_entry<kCastTo, cast_to>(registry);
    add_entry<kReInterpretObj, reinterpret_obj>(registry);
    add_entry<kCastAs, cast_as>(registry);
}

}  // namespace tzref::interop
