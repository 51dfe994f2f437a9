// The graphics assembly's managed value types with real values: points,
// sizes, rectangles, character ranges and colours keep their components in
// their fields (by managed property name), describe themselves as managed
// ToString would (which is also what equality and hashing compare), and the
// entries below compute what the generated entries cannot: constructors,
// arithmetic, in-place changes, the named and system colours, the colour
// translator and the by-value records of the drawing helper class.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "../interop/bound.h"

namespace tzrk {
namespace {

// ---------------------------------------------------------------- fields

int64_t int_field(const tzref::Object& o, const char* name) {
    // A missing field reads as 0, and so does a field holding neither number type. The empty
    // colour has no fields, so its components, its Known value and its ARGB come out as 0 without
    // a special case.
    auto it = o.fields.find(name);
    if (it == o.fields.end()) return 0;
    if (const auto* n = std::get_if<int64_t>(&it->second)) return *n;
    // The cast drops the fraction toward zero: 2.9 reads as 2 and -2.9 as -2.
    if (const auto* d = std::get_if<double>(&it->second)) return static_cast<int64_t>(*d);
    return 0;
}

// The float counterpart of int_field. It looks for a double first and widens an integer if it
// finds one, so a component stored as either number type can be read as real.
double real_field(const tzref::Object& o, const char* name) {
    auto it = o.fields.find(name);
    if (it == o.fields.end()) return 0;
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    if (const auto* n = std::get_if<int64_t>(&it->second)) return static_cast<double>(*n);
    return 0;
}

// Components: int32 (wrapping) for the integer types, float32 for the others.
struct IntC {
    using T = int32_t;
    // The field holds 64 bits, and the cast keeps the low 32, the same wrapping that put applies
    // on the way in.
    static T get(const tzref::Object& o, const char* name) { return static_cast<T>(int_field(o, name)); }
    // Goes through int64 first, because casting a double outside the int32 range straight to int32
    // is undefined. 2147483648.0 becomes the int64 2147483648 and then wraps to -2147483648. A
    // fraction is cut toward zero, so callers that want another rounding must apply it beforehand.
    static Value put(double v) { return int64_t{static_cast<int32_t>(static_cast<int64_t>(v))}; }
    // Wraps an exact 64-bit result to 32 bits: 2147483647 + 1 arrives as 2147483648 and is stored
    // as -2147483648. The result is widened again because integer fields are held as int64_t.
    static Value put(int64_t v) { return int64_t{static_cast<int32_t>(static_cast<uint32_t>(v))}; }
    static std::string text(T v) { return std::to_string(v); }
};

// Components are stored as doubles but narrowed to float first, so that a field holds no more
// precision than a float32: 0.1 is stored as the double nearest to 0.1f, not as the double 0.1.
struct RealC {
    using T = float;
    static T get(const tzref::Object& o, const char* name) { return static_cast<T>(real_field(o, name)); }
    static Value put(double v) { return static_cast<double>(static_cast<float>(v)); }
    // Follows the same double-then-float path, so large integers lose their low bits: 16777217 is
    // stored as 16777216.
    static Value put(int64_t v) { return put(static_cast<double>(v)); }
    // The plain to_chars overload writes the shortest text that reads back as the same float: 0.1f
    // gives "0.1" and 1.0f gives "1". Two different floats therefore never share a text, which
    // equal_values depends on. No terminator is written, so the string is built from the pointer
    // range.
    static std::string text(T v) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
        return std::string(buffer, result.ptr);
    }
};

// The field names given here must be the ones the readers look up, because a misspelt name is not
// reported: int_field and real_field would just return 0 for it.
ObjectRef make_value(const char* type, std::initializer_list<std::pair<const char*, Value>> fields) {
    ObjectRef object = make_object(require_type(type));
    for (const auto& [name, value] : fields) object->fields[name] = value;
    return object;
}

// Unwraps an argument that must be an object. Kinds 0 and 1 are looked up as objects; a null
// pointer, another kind or a failed lookup ends in a null reference exception, so callers
// dereference the result without a check.
ObjectRef argument(const VariantArg* value) {
    ObjectRef object = value != nullptr && (value->kind == 0 || value->kind == 1) ? object_of(value->value) : nullptr;
    if (!object) throw_null_reference();
    return object;
}

void* handed(ObjectRef object) { return new_handle(std::move(object)); }

// Managed Equals of two described values: the same type and value.
int32_t equal_values(const ObjectRef& a, const ObjectRef& b) {
    // The type test is needed because texts alone can collide: a Rectangle and a RectangleF of 1,
    // 2, 3, 4 both describe themselves as {X=1,Y=2,Width=3,Height=4}.
    return a->type == b->type && a->to_string() == b->to_string() ? 1 : 0;
}

// Builds text such as {X=3,Y=4} in the order of the names array. Since equality compares this
// text, each component that distinguishes two values has to be listed; one left out would make
// different values equal.
std::u16string describe_fields(const tzref::Object& o, const char* const* names, size_t count, bool real,
                               const char* separator) {
    std::string text = "{";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += separator;
        text += std::string(names[i]) + "=" +
                (real ? RealC::text(RealC::get(o, names[i])) : IntC::text(IntC::get(o, names[i])));
    }
    return utf16(text + "}");
}

// ------------------------------------------------- points, sizes, ranges

template <Lit Type, class C, Lit A, Lit B>
struct Pair {
    // Takes doubles for both component kinds. Each int32 and each float fits a double exactly, so
    // nothing is lost before C::put narrows the result to the stored type.
    static ObjectRef make(double a, double b) { return make_value(Type.text, {{A.text, C::put(a)}, {B.text, C::put(b)}}); }
    // The entry point for integer arithmetic: callers pass exact 64-bit sums, and C::put does the
    // wrapping in one place.
    static ObjectRef make_int(int64_t a, int64_t b) {
        return make_value(Type.text, {{A.text, C::put(a)}, {B.text, C::put(b)}});
    }
    static typename C::T a(const tzref::Object& o) { return C::get(o, A.text); }
    static typename C::T b(const tzref::Object& o) { return C::get(o, B.text); }
    // Unlike make, which returns the object for further use inside this code, this returns a new
    // handle and so can serve directly as an entry's result.
    static void* of(double a, double b) { return handed(make(a, b)); }
    static void* empty() { return handed(make(0, 0)); }
    // Tests the numbers, not how the value was made: a point constructed as 0,0 is as empty as the
    // one from empty(). Both carry two zero fields, unlike the empty colour, which has none.
    static int32_t is_empty(void* self) {
        ObjectRef o = self_of(self);
        return a(*o) == 0 && b(*o) == 0 ? 1 : 0;
    }
    static int32_t equals(void* self, const VariantArg* other) { return equal_values(self_of(self), argument(other)); }
    // The separator is a parameter because the pair types differ in it: Point is described with
    // "," and the others with ", " (see register_assembly_behaviour).
    static std::u16string describe(const tzref::Object& o, const char* separator) {
        const char* names[] = {A.text, B.text};
        return describe_fields(o, names, 2, std::is_same_v<C, RealC>, separator);
    }
};

using PointV = Pair<"System.Drawing.Point", IntC, "X", "Y">;
using PointFV = Pair<"System.Drawing.PointF", RealC, "X", "Y">;
using SizeV = Pair<"System.Drawing.Size", IntC, "Width", "Height">;
using SizeFV = Pair<"System.Drawing.SizeF", RealC, "Width", "Height">;
using RangeV = Pair<"System.Drawing.CharacterRange", IntC, "First", "Length">;

// Offset, Add and Subtract: a point moved by a point or a size.
template <class P, class S, int Sign>
void* moved(const VariantArg* point, const VariantArg* size) {
    // The sum is formed in double and narrowed once, when stored. With X = -1 and an integer width
    // of 16777217 this gives 16777216; converting the width to float first would already round it
    // to 16777216 and give 16777215.
    ObjectRef p = argument(point), s = argument(size);
    return P::of(static_cast<double>(P::a(*p)) + Sign * static_cast<double>(S::a(*s)),
                 static_cast<double>(P::b(*p)) + Sign * static_cast<double>(S::b(*s)));
}

template <class P, class S, int Sign>
void* moved_int(const VariantArg* point, const VariantArg* size) {
    // Both components are widened to int64 before the addition, since int32 overflow is undefined
    // in C++. A point at X = 2147483647 moved by a width of 1 ends at -2147483648 through
    // IntC::put.
    ObjectRef p = argument(point), s = argument(size);
    return handed(P::make_int(int64_t{P::a(*p)} + Sign * int64_t{S::a(*s)}, int64_t{P::b(*p)} + Sign * int64_t{S::b(*s)}));
}

template <class P>
void offset_by(void* self, int64_t dx, int64_t dy) {
    ObjectRef o = self_of(self);
    ObjectRef moved = P::make_int(int64_t{P::a(*o)} + dx, int64_t{P::b(*o)} + dy);
    // Replaces the fields inside the existing object and does not create a new one, so whoever
    // else holds this object sees the move as well. The new fields come from make_int so that they
    // wrap like a constructed value.
    o->fields = moved->fields;
}

// Ceiling, Truncate and Round of a float pair into an integer pair.
template <class To, class From, double (*F)(double)>
void* rounded(const VariantArg* value) {
    // F has to run before To::of, whose integer conversion cuts any fraction toward zero. For
    // -1.5, ceiling and truncate give -1 and round_even gives -2.
    ObjectRef v = argument(value);
    return To::of(F(From::a(*v)), F(From::b(*v)));
}

// nearbyint follows the current floating-point rounding mode. In the default mode halves go to the
// even neighbour: 2.5 becomes 2 and 3.5 becomes 4. These three wrappers also give each function
// one plain double(double) signature, which the template parameter F needs.
double round_even(double v) { return std::nearbyint(v); }
double truncate(double v) { return std::trunc(v); }
double ceiling(double v) { return std::ceil(v); }

template <class To, class From>
void* converted(const VariantArg* value) {
    // The argument's type name is not checked; its fields are read by the names From uses, and a
    // missing one counts as 0. With the same type on both sides, as in the SizeF copy constructor,
    // the result is a separate object with equal components.
    ObjectRef v = argument(value);
    return To::of(From::a(*v), From::b(*v));
}

// The instance-method form of converted, with the value coming from self. For ToSize no rounding
// function runs, so fractions are cut: a width of 2.9 becomes 2 and -2.9 becomes -2.
template <class To, class From>
void* converted_self(void* self) {
    ObjectRef v = self_of(self);
    return To::of(From::a(*v), From::b(*v));
}

// The parameter types here, and the float ones of real_pair, fix the native signature under which
// the entry is called. That is why the two constructors are separate functions although both
// bodies call P::of.
template <class P>
void* int_pair(int32_t a, int32_t b) {
    return P::of(a, b);
}

template <class P>
void* real_pair(float a, float b) {
    return P::of(a, b);
}

template <class P>
void offset_xy(void* self, int32_t dx, int32_t dy) {
    // The int32 offsets widen to int64 in this call, so that the addition in offset_by cannot
    // overflow before it is wrapped.
    offset_by<P>(self, dx, dy);
}

template <class P>
void offset_point(void* self, const VariantArg* by) {
    // The offset is unwrapped and its components copied out before self is changed, so a point can
    // be moved by itself: 3,4 becomes 6,8.
    ObjectRef p = argument(by);
    offset_by<P>(self, P::a(*p), P::b(*p));
}

void* point_from_int(int32_t dw) {
    // The low 16 bits are X and the high 16 bits are Y, each taken as signed. For the bits
    // 0xFFFF0005 this gives X = 5 and Y = -1; without the int16_t casts Y would be 65535. The mask
    // after the shift removes the copies of the sign bit that shifting a negative value brings in.
    return PointV::of(static_cast<int16_t>(dw & 0xFFFF), static_cast<int16_t>((dw >> 16) & 0xFFFF));
}

// Members with the same entry names on the four point and size classes. CharacterRange does not go
// through here: just its two constructors are registered.
template <Lit Cls, class P>
void pair_entries(AssemblyRegistry* r) {
    add<Cls, "get_IsEmpty", &P::is_empty>(r);
    add<Cls, "call_000_Equals", &P::equals>(r);
    add<Cls, "getsa_Empty", &P::empty>(r);
}

void register_points(AssemblyRegistry* r) {
    // Point
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "ctor_000_Point", &int_pair<PointV>>(r);
    // The number in an entry name selects the overload, and it does not mean the same in each
    // class: here 001 takes a size, while for Size 000 takes a point and 001 the two integers. A
    // function bound to the wrong number would be called with the wrong parameters.
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "ctor_001_Point", &converted<PointV, SizeV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "ctor_002_Point", &point_from_int>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "ctor_003_Point", &PointV::empty>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_000_Offset", &offset_xy<PointV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_001_Offset", &offset_point<PointV>>(r);
    // The integer types use moved_int for Add and Subtract so that results wrap. The float types
    // below use moved, which computes in double.
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_000_Add", &moved_int<PointV, SizeV, 1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_000_Subtract", &moved_int<PointV, SizeV, -1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_000_Ceiling", &rounded<PointV, PointFV, ceiling>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_000_Truncate", &rounded<PointV, PointFV, truncate>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", "call_000_Round", &rounded<PointV, PointFV, round_even>>(r);
    pair_entries<"WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C", PointV>(r);
    // Size
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "ctor_000_Size", &converted<SizeV, PointV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "ctor_001_Size", &int_pair<SizeV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "ctor_002_Size", &SizeV::empty>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "call_000_Add", &moved_int<SizeV, SizeV, 1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "call_000_Subtract", &moved_int<SizeV, SizeV, -1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "call_000_Ceiling", &rounded<SizeV, SizeFV, ceiling>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "call_000_Truncate", &rounded<SizeV, SizeFV, truncate>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", "call_000_Round", &rounded<SizeV, SizeFV, round_even>>(r);
    pair_entries<"WrpNs_System.WrpNs_Drawing.WrpCs_Size_20104D6C", SizeV>(r);
    // PointF
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", "ctor_000_PointF", &real_pair<PointFV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", "ctor_001_PointF", &PointFV::empty>(r);
    // The two Add overloads differ in the type of the size: 000 reads integer components and 001
    // reads floats. Subtract below follows the same numbering.
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", "call_000_Add", &moved<PointFV, SizeV, 1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", "call_001_Add", &moved<PointFV, SizeFV, 1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", "call_000_Subtract", &moved<PointFV, SizeV, -1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", "call_001_Subtract", &moved<PointFV, SizeFV, -1>>(r);
    pair_entries<"WrpNs_System.WrpNs_Drawing.WrpCs_PointF_27BDE7CF", PointFV>(r);
    // SizeF
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "ctor_000_SizeF", &converted<SizeFV, SizeFV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "ctor_001_SizeF", &converted<SizeFV, PointFV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "ctor_002_SizeF", &real_pair<SizeFV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "ctor_003_SizeF", &SizeFV::empty>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "call_000_Add", &moved<SizeFV, SizeFV, 1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "call_000_Subtract", &moved<SizeFV, SizeFV, -1>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "call_000_ToPointF", &converted_self<PointFV, SizeFV>>(r);
    // The template arguments put the target first and the source second, here and in converted and
    // rounded. Swapped, they would still compile, but the names looked up would not be those of
    // the object passed in.
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", "call_000_ToSize", &converted_self<SizeV, SizeFV>>(r);
    pair_entries<"WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_D655386A", SizeFV>(r);
    // CharacterRange
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Characte_ABC43CB3", "ctor_000_CharacterRange", &int_pair<RangeV>>(r);
    add<"WrpNs_System.WrpNs_Drawing.WrpCs_Characte_ABC43CB3", "ctor_001_CharacterRange", &RangeV::empty>(r);
}

// ------------------------------------------------------------ rectangles

template <Lit Type, class C, class P, class S>
struct Rect {
    using T = typename C::T;
    // A working copy in doubles, used for both the integer and the float rectangle. Edges computed
    // from it do not wrap: x = 2147483647 with w = 1 has its right edge at 2147483648. Wrapping or
    // rounding happens when make stores the components.
    struct Box {
        double x, y, w, h;
        double right() const { return x + w; }
        double bottom() const { return y + h; }
    };
    static Box box(const tzref::Object& o) {
        return {static_cast<double>(C::get(o, "X")), static_cast<double>(C::get(o, "Y")),
                static_cast<double>(C::get(o, "Width")), static_cast<double>(C::get(o, "Height"))};
    }
    static ObjectRef make(const Box& b) {
        return make_value(Type.text, {{"X", C::put(b.x)}, {"Y", C::put(b.y)}, {"Width", C::put(b.w)}, {"Height", C::put(b.h)}});
    }
    // Swaps the fields inside the object that self refers to, so its identity and the other
    // references to it are kept. Since make runs first, the stored components have been through
    // C::put.
    static void store(void* self, const Box& b) { self_of(self)->fields = make(b)->fields; }
    static Box self_box(void* self) { return box(*self_of(self)); }
    static Box arg_box(const VariantArg* v) { return box(*argument(v)); }

    static void* of(T x, T y, T w, T h) { return handed(make({double(x), double(y), double(w), double(h)})); }
    // Reads the location with the point type's field names and the size with the size type's, and
    // copies the numbers. Later changes to either argument do not reach the rectangle.
    static void* of_parts(const VariantArg* location, const VariantArg* size) {
        ObjectRef l = argument(location), s = argument(size);
        return handed(make({double(P::a(*l)), double(P::b(*l)), double(S::a(*s)), double(S::b(*s))}));
    }
    static void* empty() { return handed(make({0, 0, 0, 0})); }
    static int32_t contains_xy(void* self, T x, T y) {
        Box b = self_box(self);
        // The left and top edges belong to the rectangle, the right and bottom ones do not: 0,0
        // with size 10,10 contains 0,0 and 9,9 but not 10,10. A width or height of zero or less
        // therefore contains no point.
        return b.x <= x && x < b.right() && b.y <= y && y < b.bottom() ? 1 : 0;
    }
    static int32_t contains_point(void* self, const VariantArg* pt) {
        ObjectRef p = argument(pt);
        return contains_xy(self, P::a(*p), P::b(*p));
    }
    static int32_t contains_rect(void* self, const VariantArg* rect) {
        Box b = self_box(self), r = arg_box(rect);
        // Here all four edges are inclusive, unlike in contains_xy, so a rectangle contains
        // itself.
        return b.x <= r.x && r.right() <= b.right() && b.y <= r.y && r.bottom() <= b.bottom() ? 1 : 0;
    }
    // Moves each side outward, hence the doubled growth in size: 10,10 with size 20,20 inflated by
    // 5,5 becomes 5,5 with size 30,30. Negative amounts shrink it and are not limited, so -15
    // would leave that rectangle a size of -10,-10. The box is passed by value, which lets the
    // static form leave its argument alone.
    static Box inflated(Box b, double dx, double dy) { return {b.x - dx, b.y - dy, b.w + 2 * dx, b.h + 2 * dy}; }
    static void inflate(void* self, T dx, T dy) { store(self, inflated(self_box(self), dx, dy)); }
    static void inflate_size(void* self, const VariantArg* size) {
        ObjectRef s = argument(size);
        inflate(self, S::a(*s), S::b(*s));
    }
    static void* inflate_static(const VariantArg* rect, T dx, T dy) { return handed(make(inflated(arg_box(rect), dx, dy))); }
    static Box intersection(const Box& a, const Box& b) {
        double x1 = std::max(a.x, b.x), x2 = std::min(a.right(), b.right());
        double y1 = std::max(a.y, b.y), y2 = std::min(a.bottom(), b.bottom());
        // With >= rectangles that merely touch yield a result of zero width or height: 0,0 size
        // 10,10 and 10,0 size 5,10 meet in 10,0 with size 0,10. If they are apart in either
        // direction, the result is all zeros.
        if (x2 >= x1 && y2 >= y1) return {x1, y1, x2 - x1, y2 - y1};
        return {0, 0, 0, 0};
    }
    // Both boxes are copies taken before store runs, so passing the rectangle itself as the
    // argument is fine.
    static void intersect(void* self, const VariantArg* rect) { store(self, intersection(arg_box(rect), self_box(self))); }
    static void* intersect_static(const VariantArg* a, const VariantArg* b) {
        return handed(make(intersection(arg_box(a), arg_box(b))));
    }
    static void offset_xy(void* self, T dx, T dy) {
        Box b = self_box(self);
        store(self, {b.x + dx, b.y + dy, b.w, b.h});
    }
    static void offset_point(void* self, const VariantArg* pos) {
        ObjectRef p = argument(pos);
        offset_xy(self, P::a(*p), P::b(*p));
    }
    // Turns edges into a size: 10, 20, 30, 50 becomes 10,20 with size 20,30. The subtraction is
    // done in double, so int32 edges cannot overflow in it. The edges are not put in order; a
    // right edge left of the left one gives a negative width.
    static void* from_ltrb(T l, T t, T r, T b) {
        return handed(make({double(l), double(t), double(r) - double(l), double(b) - double(t)}));
    }
    static int32_t equals(void* self, const VariantArg* other) { return equal_values(self_of(self), argument(other)); }
    static int32_t intersects_with(void* self, const VariantArg* rect) {
        Box b = self_box(self), r = arg_box(rect);
        // Strict comparisons, so rectangles sharing just an edge do not count as intersecting,
        // although intersection returns a zero-width or zero-height box for them.
        return r.x < b.right() && b.x < r.right() && r.y < b.bottom() && b.y < r.bottom() ? 1 : 0;
    }
    // The smallest rectangle around both, including any gap: 0,0 size 10,10 and 20,5 size 10,10
    // give 0,0 size 30,15. An empty rectangle is not skipped: joining 5,5 size 5,5 with the
    // all-zero one stretches it back to the origin, 0,0 size 10,10.
    static void* united(const VariantArg* a, const VariantArg* b) {
        Box p = arg_box(a), q = arg_box(b);
        double x1 = std::min(p.x, q.x), x2 = std::max(p.right(), q.right());
        double y1 = std::min(p.y, q.y), y2 = std::max(p.bottom(), q.bottom());
        return handed(make({x1, y1, x2 - x1, y2 - y1}));
    }
    // Returns a new point on each call. Offsetting that point does not move the rectangle;
    // set_location is needed to write it back.
    static void* location(void* self) {
        Box b = self_box(self);
        return P::of(b.x, b.y);
    }
    static void set_location(void* self, const VariantArg* value) {
        ObjectRef p = argument(value);
        Box b = self_box(self);
        // Carries the current size over, because store replaces all four fields at once. set_size
        // does the same with the location.
        store(self, {double(P::a(*p)), double(P::b(*p)), b.w, b.h});
    }
    static void* size(void* self) {
        Box b = self_box(self);
        return S::of(b.w, b.h);
    }
    static void set_size(void* self, const VariantArg* value) {
        ObjectRef s = argument(value);
        Box b = self_box(self);
        store(self, {b.x, b.y, double(S::a(*s)), double(S::b(*s))});
    }
    static T right(void* self) { return static_cast<T>(self_box(self).right()); }
    static T bottom(void* self) { return static_cast<T>(self_box(self).bottom()); }
    // The two types use different rules. A RectangleF is empty as soon as one side is zero or
    // negative; a Rectangle needs all four components to be zero. So 5,5 with size 0,0 is empty as
    // a RectangleF but not as a Rectangle.
    static int32_t is_empty(void* self) {
        Box b = self_box(self);
        if constexpr (std::is_same_v<C, RealC>) return b.w <= 0 || b.h <= 0 ? 1 : 0;
        return b.x == 0 && b.y == 0 && b.w == 0 && b.h == 0 ? 1 : 0;
    }
    // Both rectangle types use "," here, so unlike Point and PointF their texts can be identical
    // for equal numbers. equal_values tells them apart by type.
    static std::u16string describe(const tzref::Object& o) {
        static const char* const names[] = {"X", "Y", "Width", "Height"};
        return describe_fields(o, names, 4, std::is_same_v<C, RealC>, ",");
    }
};

using RectV = Rect<"System.Drawing.Rectangle", IntC, PointV, SizeV>;
using RectFV = Rect<"System.Drawing.RectangleF", RealC, PointFV, SizeFV>;

template <double (*F)(double)>
void* rect_rounded(const VariantArg* value) {
    // Each component is rounded on its own, so the edges are not preserved. With ceiling, x = 1.5
    // and width 1.2 become 2 and 2, putting the right edge at 4, although 2.7 rounded up would be
    // 3.
    auto b = RectFV::arg_box(value);
    return RectV::of(F(b.x), F(b.y), F(b.w), F(b.h));
}

template <Lit Cls, class R>
void rectangle_members(AssemblyRegistry* r) {
    add<Cls, "call_000_Contains", &R::contains_xy>(r);
    add<Cls, "call_001_Contains", &R::contains_point>(r);
    add<Cls, "call_002_Contains", &R::contains_rect>(r);
    add<Cls, "call_000_Inflate", &R::inflate>(r);
    add<Cls, "call_001_Inflate", &R::inflate_size>(r);
    add<Cls, "call_002_Inflate", &R::inflate_static>(r);
    add<Cls, "call_000_Intersect", &R::intersect>(r);
    add<Cls, "call_001_Intersect", &R::intersect_static>(r);
    // The Offset overloads are numbered the other way round from those of Point: here 000 takes a
    // point and 001 the two distances.
    add<Cls, "call_000_Offset", &R::offset_point>(r);
    add<Cls, "call_001_Offset", &R::offset_xy>(r);
    add<Cls, "call_000_FromLTRB", &R::from_ltrb>(r);
    add<Cls, "call_000_Equals", &R::equals>(r);
    add<Cls, "call_000_IntersectsWith", &R::intersects_with>(r);
    add<Cls, "call_000_Union", &R::united>(r);
    add<Cls, "get_Location", &R::location>(r);
    add<Cls, "set_Location", &R::set_location>(r);
    add<Cls, "get_Size", &R::size>(r);
    add<Cls, "set_Size", &R::set_size>(r);
    add<Cls, "get_Right", &R::right>(r);
    add<Cls, "get_Bottom", &R::bottom>(r);
    add<Cls, "get_IsEmpty", &R::is_empty>(r);
    add<Cls, "getsa_Empty", &R::empty>(r);
}

void register_rectangles(AssemblyRegistry* r) {
    // A constexpr Lit can be passed as a template argument, so the long class name is written once
    // for each class. Ceiling, Truncate and Round belong just to the integer class because they
    // read a RectangleF and produce a Rectangle.
    constexpr Lit cls = "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_2C7C4A35";
    add<cls, "ctor_000_Rectangle", &RectV::of>(r);
    add<cls, "ctor_001_Rectangle", &RectV::of_parts>(r);
    add<cls, "ctor_002_Rectangle", &RectV::empty>(r);
    add<cls, "call_000_Ceiling", &rect_rounded<ceiling>>(r);
    add<cls, "call_000_Truncate", &rect_rounded<truncate>>(r);
    add<cls, "call_000_Round", &rect_rounded<round_even>>(r);
    rectangle_members<cls, RectV>(r);
    constexpr Lit clsf = "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_7A8BAB0F";
    add<clsf, "ctor_000_RectangleF", &RectFV::of>(r);
    add<clsf, "ctor_001_RectangleF", &RectFV::of_parts>(r);
    add<clsf, "ctor_002_RectangleF", &RectFV::empty>(r);
    rectangle_members<clsf, RectFV>(r);
}

// ---------------------------------------------------------------- colours

struct KnownColorInfo {
    // This spelling is used in three ways: as the colour's Name, as the text from_html and
    // FromName match without regard to case, and as the suffix of the getsa_ entry. Changing it
    // changes all three.
    const char* name;
    // Alpha is in the top byte, then red, green and blue. Transparent is the one entry whose alpha
    // is 0; its other bytes are those of white.
    uint32_t argb;
};

// By KnownColor value - 1: the system colours, the named colours, then the
// later system colours.
constexpr KnownColorInfo kKnownColors[] = {
    {"ActiveBorder", 0xFFB4B4B4u},
    {"ActiveCaption", 0xFF99B4D1u},
    {"ActiveCaptionText", 0xFF000000u},
    {"AppWorkspace", 0xFFABABABu},
    {"Control", 0xFFF0F0F0u},
    {"ControlDark", 0xFFA0A0A0u},
    {"ControlDarkDark", 0xFF696969u},
    {"ControlLight", 0xFFE3E3E3u},
    {"ControlLightLight", 0xFFFFFFFFu},
    {"ControlText", 0xFF000000u},
    {"Desktop", 0xFF000000u},
    {"GrayText", 0xFF6D6D6Du},
    {"Highlight", 0xFF0078D7u},
    {"HighlightText", 0xFFFFFFFFu},
    {"HotTrack", 0xFF0066CCu},
    {"InactiveBorder", 0xFFF4F7FCu},
    {"InactiveCaption", 0xFFBFCDDBu},
    {"InactiveCaptionText", 0xFF000000u},
    {"Info", 0xFFFFFFE1u},
    {"InfoText", 0xFF000000u},
    {"Menu", 0xFFF0F0F0u},
    {"MenuText", 0xFF000000u},
    {"ScrollBar", 0xFFC8C8C8u},
    {"Window", 0xFFFFFFFFu},
    {"WindowFrame", 0xFF646464u},
    {"WindowText", 0xFF000000u},
    {"Transparent", 0x00FFFFFFu},
    {"AliceBlue", 0xFFF0F8FFu},
    {"AntiqueWhite", 0xFFFAEBD7u},
    {"Aqua", 0xFF00FFFFu},
    {"Aquamarine", 0xFF7FFFD4u},
    {"Azure", 0xFFF0FFFFu},
    {"Beige", 0xFFF5F5DCu},
    {"Bisque", 0xFFFFE4C4u},
    {"Black", 0xFF000000u},
    {"BlanchedAlmond", 0xFFFFEBCDu},
    {"Blue", 0xFF0000FFu},
    {"BlueViolet", 0xFF8A2BE2u},
    {"Brown", 0xFFA52A2Au},
    {"BurlyWood", 0xFFDEB887u},
    {"CadetBlue", 0xFF5F9EA0u},
    {"Chartreuse", 0xFF7FFF00u},
    {"Chocolate", 0xFFD2691Eu},
    {"Coral", 0xFFFF7F50u},
    {"CornflowerBlue", 0xFF6495EDu},
    {"Cornsilk", 0xFFFFF8DCu},
    {"Crimson", 0xFFDC143Cu},
    {"Cyan", 0xFF00FFFFu},
    {"DarkBlue", 0xFF00008Bu},
    {"DarkCyan", 0xFF008B8Bu},
    {"DarkGoldenrod", 0xFFB8860Bu},
    {"DarkGray", 0xFFA9A9A9u},
    {"DarkGreen", 0xFF006400u},
    {"DarkKhaki", 0xFFBDB76Bu},
    {"DarkMagenta", 0xFF8B008Bu},
    {"DarkOliveGreen", 0xFF556B2Fu},
    {"DarkOrange", 0xFFFF8C00u},
    {"DarkOrchid", 0xFF9932CCu},
    {"DarkRed", 0xFF8B0000u},
    {"DarkSalmon", 0xFFE9967Au},
    {"DarkSeaGreen", 0xFF8FBC8Bu},
    {"DarkSlateBlue", 0xFF483D8Bu},
    {"DarkSlateGray", 0xFF2F4F4Fu},
    {"DarkTurquoise", 0xFF00CED1u},
    {"DarkViolet", 0xFF9400D3u},
    {"DeepPink", 0xFFFF1493u},
    {"DeepSkyBlue", 0xFF00BFFFu},
    {"DimGray", 0xFF696969u},
    {"DodgerBlue", 0xFF1E90FFu},
    {"Firebrick", 0xFFB22222u},
    {"FloralWhite", 0xFFFFFAF0u},
    {"ForestGreen", 0xFF228B22u},
    {"Fuchsia", 0xFFFF00FFu},
    {"Gainsboro", 0xFFDCDCDCu},
    {"GhostWhite", 0xFFF8F8FFu},
    {"Gold", 0xFFFFD700u},
    {"Goldenrod", 0xFFDAA520u},
    {"Gray", 0xFF808080u},
    {"Green", 0xFF008000u},
    {"GreenYellow", 0xFFADFF2Fu},
    {"Honeydew", 0xFFF0FFF0u},
    {"HotPink", 0xFFFF69B4u},
    {"IndianRed", 0xFFCD5C5Cu},
    {"Indigo", 0xFF4B0082u},
    {"Ivory", 0xFFFFFFF0u},
    {"Khaki", 0xFFF0E68Cu},
    {"Lavender", 0xFFE6E6FAu},
    {"LavenderBlush", 0xFFFFF0F5u},
    {"LawnGreen", 0xFF7CFC00u},
    {"LemonChiffon", 0xFFFFFACDu},
    {"LightBlue", 0xFFADD8E6u},
    {"LightCoral", 0xFFF08080u},
    {"LightCyan", 0xFFE0FFFFu},
    {"LightGoldenrodYellow", 0xFFFAFAD2u},
    {"LightGray", 0xFFD3D3D3u},
    {"LightGreen", 0xFF90EE90u},
    {"LightPink", 0xFFFFB6C1u},
    {"LightSalmon", 0xFFFFA07Au},
    {"LightSeaGreen", 0xFF20B2AAu},
    {"LightSkyBlue", 0xFF87CEFAu},
    {"LightSlateGray", 0xFF778899u},
    {"LightSteelBlue", 0xFFB0C4DEu},
    {"LightYellow", 0xFFFFFFE0u},
    {"Lime", 0xFF00FF00u},
    {"LimeGreen", 0xFF32CD32u},
    {"Linen", 0xFFFAF0E6u},
    {"Magenta", 0xFFFF00FFu},
    {"Maroon", 0xFF800000u},
    {"MediumAquamarine", 0xFF66CDAAu},
    {"MediumBlue", 0xFF0000CDu},
    {"MediumOrchid", 0xFFBA55D3u},
    {"MediumPurple", 0xFF9370DBu},
    {"MediumSeaGreen", 0xFF3CB371u},
    {"MediumSlateBlue", 0xFF7B68EEu},
    {"MediumSpringGreen", 0xFF00FA9Au},
    {"MediumTurquoise", 0xFF48D1CCu},
    {"MediumVioletRed", 0xFFC71585u},
    {"MidnightBlue", 0xFF191970u},
    {"MintCream", 0xFFF5FFFAu},
    {"MistyRose", 0xFFFFE4E1u},
    {"Moccasin", 0xFFFFE4B5u},
    {"NavajoWhite", 0xFFFFDEADu},
    {"Navy", 0xFF000080u},
    {"OldLace", 0xFFFDF5E6u},
    {"Olive", 0xFF808000u},
    {"OliveDrab", 0xFF6B8E23u},
    {"Orange", 0xFFFFA500u},
    {"OrangeRed", 0xFFFF4500u},
    {"Orchid", 0xFFDA70D6u},
    {"PaleGoldenrod", 0xFFEEE8AAu},
    {"PaleGreen", 0xFF98FB98u},
    {"PaleTurquoise", 0xFFAFEEEEu},
    {"PaleVioletRed", 0xFFDB7093u},
    {"PapayaWhip", 0xFFFFEFD5u},
    {"PeachPuff", 0xFFFFDAB9u},
    {"Peru", 0xFFCD853Fu},
    {"Pink", 0xFFFFC0CBu},
    {"Plum", 0xFFDDA0DDu},
    {"PowderBlue", 0xFFB0E0E6u},
    {"Purple", 0xFF800080u},
    {"Red", 0xFFFF0000u},
    {"RosyBrown", 0xFFBC8F8Fu},
    {"RoyalBlue", 0xFF4169E1u},
    {"SaddleBrown", 0xFF8B4513u},
    {"Salmon", 0xFFFA8072u},
    {"SandyBrown", 0xFFF4A460u},
    {"SeaGreen", 0xFF2E8B57u},
    {"SeaShell", 0xFFFFF5EEu},
    {"Sienna", 0xFFA0522Du},
    {"Silver", 0xFFC0C0C0u},
    {"SkyBlue", 0xFF87CEEBu},
    {"SlateBlue", 0xFF6A5ACDu},
    {"SlateGray", 0xFF708090u},
    {"Snow", 0xFFFFFAFAu},
    {"SpringGreen", 0xFF00FF7Fu},
    {"SteelBlue", 0xFF4682B4u},
    {"Tan", 0xFFD2B48Cu},
    {"Teal", 0xFF008080u},
    {"Thistle", 0xFFD8BFD8u},
    {"Tomato", 0xFFFF6347u},
    {"Turquoise", 0xFF40E0D0u},
    {"Violet", 0xFFEE82EEu},
    {"Wheat", 0xFFF5DEB3u},
    {"White", 0xFFFFFFFFu},
    {"WhiteSmoke", 0xFFF5F5F5u},
    {"Yellow", 0xFFFFFF00u},
    {"YellowGreen", 0xFF9ACD32u},
    {"ButtonFace", 0xFFF0F0F0u},
    {"ButtonHighlight", 0xFFFFFFFFu},
    {"ButtonShadow", 0xFFA0A0A0u},
    {"GradientActiveCaption", 0xFFB9D1EAu},
    {"GradientInactiveCaption", 0xFFD7E4F2u},
    {"MenuBar", 0xFFF0F0F0u},
    {"MenuHighlight", 0xFF3399FFu},
};
// Follows from the table, 174 entries at present. The range check in known_color, the name search
// and the generated getters all use it, but the limits in is_system_color are written out and must
// be adjusted by hand.
constexpr int32_t kKnownColorCount = static_cast<int32_t>(sizeof(kKnownColors) / sizeof(kKnownColors[0]));

// The two ranges are the table's first block, ActiveBorder to WindowText, and its last, ButtonFace
// to MenuHighlight. Values 27 (Transparent) to 167 (YellowGreen) are ordinary named colours, and 0
// means no known colour.
bool is_system_color(int64_t known) { return (known >= 1 && known <= 26) || (known >= 168 && known <= 174); }

// A colour's fields: A, R, G, B, Known (KnownColor value or 0), Name (a name
// given to FromName that is no known colour) and Valid (false only for the
// empty colour, which has no fields at all).
constexpr char kColor[] = "System.Drawing.Color";

// Splits the packed value into four fields: 0xFF8B4513 gives A = 255, R = 139, G = 69, B = 19.
// Valid is set whatever the value, so a colour made from ARGB 0 is still distinct from the empty
// colour. The caller must pass a known value of 0 or one inside the table, since color_name uses
// it as an index.
ObjectRef make_color(uint32_t argb, int64_t known = 0, const std::u16string& name = u"") {
    return make_value(kColor, {{"A", int64_t{(argb >> 24) & 0xFF}},
                               {"R", int64_t{(argb >> 16) & 0xFF}},
                               {"G", int64_t{(argb >> 8) & 0xFF}},
                               {"B", int64_t{argb & 0xFF}},
                               {"Known", known},
                               {"Name", name},
                               {"Valid", true}});
}

// The gate that keeps Known within the table. Value 1 maps to the first entry, hence the
// subtraction; 0, negative values and values past the end give the empty colour and not an error.
ObjectRef known_color(int32_t value) {
    if (value < 1 || value > kKnownColorCount) return make_object(require_type(kColor));  // the empty colour
    return make_color(kKnownColors[value - 1].argb, value);
}

// Returns the 1-based KnownColor value, so 0 is free to mean no match. Case is ignored:
// "activeborder" gives 1.
int32_t known_by_name(const std::string& name) {
    for (int32_t i = 0; i < kKnownColorCount; ++i)
        if (strcasecmp(kKnownColors[i].name, name.c_str()) == 0) return i + 1;
    return 0;
}

bool color_valid(const tzref::Object& o) {
    auto it = o.fields.find("Valid");
    // The alternative is tested before std::get, which would throw on another type. A missing
    // field or a non-boolean one makes the colour count as empty.
    return it != o.fields.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

std::u16string given_name(const tzref::Object& o) {
    auto it = o.fields.find("Name");
    if (it == o.fields.end()) return u"";
    if (const auto* text = std::get_if<std::u16string>(&it->second)) return *text;
    return u"";
}

uint32_t argb_of(const tzref::Object& o) {
    // Each component is made unsigned before shifting, so that an alpha of 255 can move into the
    // top byte without touching a sign bit. The empty colour gives 0, so callers that must tell it
    // from transparent black have to ask color_valid.
    return static_cast<uint32_t>(int_field(o, "A") & 0xFF) << 24 | static_cast<uint32_t>(int_field(o, "R") & 0xFF) << 16 |
           static_cast<uint32_t>(int_field(o, "G") & 0xFF) << 8 | static_cast<uint32_t>(int_field(o, "B") & 0xFF);
}

std::string hex_argb(uint32_t argb) {
    // Eight digits and the terminator. The leading zeros are kept, so 0x00FF0000 becomes
    // "00ff0000".
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", argb);
    return text;
}

// Name: the known or given name, else the ARGB value in hexadecimal.
std::u16string color_name(const tzref::Object& o) {
    // Validity comes first: the empty colour has neither a known value nor a given name and would
    // otherwise be named by its zero ARGB value, "00000000".
    if (!color_valid(o)) return u"0";
    int64_t known = int_field(o, "Known");
    if (known != 0) return utf16(kKnownColors[known - 1].name);
    std::u16string name = given_name(o);
    return name.empty() ? utf16(hex_argb(argb_of(o))) : name;
}

std::u16string describe_color(const tzref::Object& o) {
    if (!color_valid(o)) return u"Color [Empty]";
    // Named colours show their name and not their components. A red built from 255, 0, 0 reads
    // "Color [A=255, R=255, G=0, B=0]" while the known one reads "Color [Red]", so equal_values
    // treats the two as different although their ARGB values match.
    if (int_field(o, "Known") != 0 || !given_name(o).empty()) return u"Color [" + color_name(o) + u"]";
    return utf16("Color [A=" + std::to_string(int_field(o, "A")) + ", R=" + std::to_string(int_field(o, "R")) +
                 ", G=" + std::to_string(int_field(o, "G")) + ", B=" + std::to_string(int_field(o, "B")) + "]");
}

uint32_t checked_argb(int32_t a, int32_t r, int32_t g, int32_t b) {
    // All four components are checked before any shifting, in the order alpha, red, green, blue,
    // and the first one out of range is named in the message. Without the check, 256 would spill
    // into the neighbouring component.
    for (int32_t c : {a, r, g, b})
        if (c < 0 || c > 255)
            throw_managed("System.ArgumentException", "Value of '" + std::to_string(c) + "' is not valid. It must be between 0 and 255.");
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

ObjectRef self_color(void* self) { return self_of(self); }

// The int32 is taken as a bit pattern: -65536 is 0xFFFF0000, opaque red. The result has no known
// value even if the table holds the same ARGB.
void* color_argb(int32_t argb) { return handed(make_color(static_cast<uint32_t>(argb))); }
void* color_components(int32_t a, int32_t r, int32_t g, int32_t b) { return handed(make_color(checked_argb(a, r, g, b))); }
void* color_opaque(int32_t r, int32_t g, int32_t b) { return color_components(255, r, g, b); }
void* color_empty() { return handed(make_object(require_type(kColor))); }
void* color_with_alpha(int32_t a, const VariantArg* base) {
    // Just the red, green and blue bits of the base are used. Its own alpha, its known value and
    // its name are dropped, so the result is a plain ARGB colour. The new alpha is range-checked
    // in color_components.
    uint32_t argb = argb_of(*argument(base));
    return color_components(a, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
void* color_known(int32_t value) { return handed(known_color(value)); }
void* color_from_name(const StringArg* name) {
    // A read that yields the empty Value is treated as an empty string, since std::get would throw
    // on it.
    std::u16string text = Str::in(name) == Value{} ? u"" : std::get<std::u16string>(Str::in(name));
    // Known names win and take the table's spelling, so "red" is later reported as "Red". Any
    // other text is kept as given, with all components 0.
    int32_t known = known_by_name(utf8(text));
    if (known != 0) return color_known(known);
    return handed(make_color(0, 0, text));  // a named colour without a value
}

struct Hsl {
    // The declaration order matters: members are initialised in this order, and max and min are
    // computed from r, g and b. Components are scaled to 0..1.
    double r, g, b, max, min;
    explicit Hsl(const tzref::Object& o)
        : r(int_field(o, "R") / 255.0), g(int_field(o, "G") / 255.0), b(int_field(o, "B") / 255.0),
          max(std::max({r, g, b})), min(std::min({r, g, b})) {}
};

float color_brightness(void* self) {
    Hsl c(*self_color(self));
    // The midpoint of the largest and smallest component: opaque red gives (1 + 0) / 2 = 0.5.
    return static_cast<float>((c.max + c.min) / 2);
}

float color_saturation(void* self) {
    Hsl c(*self_color(self));
    // Greys have no saturation, and the early return also prevents a division by zero: for black
    // max + min is 0, for white 2 - max - min is 0.
    if (c.max == c.min) return 0;
    double l = (c.max + c.min) / 2;
    // The spread is divided by the largest spread possible at that lightness, which shrinks toward
    // both black and white. For 0xFFFF8080 the lightness is about 0.75 and the spread 0.498; 2 -
    // max - min is 0.498 as well, so the saturation is 1.
    return static_cast<float>(l <= 0.5 ? (c.max - c.min) / (c.max + c.min) : (c.max - c.min) / (2 - c.max - c.min));
}

float color_hue(void* self) {
    Hsl c(*self_color(self));
    // Hue is undefined for greys, and delta would be 0 in the divisions below; 0 is returned for
    // them.
    if (c.max == c.min) return 0;
    double delta = c.max - c.min, hue;
    if (c.r == c.max)
        hue = (c.g - c.b) / delta;
    else if (c.g == c.max)
        hue = 2 + (c.b - c.r) / delta;
    else
        hue = 4 + (c.r - c.g) / delta;
    // Up to here hue counts sixths of the circle, offset by which component is largest. Blue gives
    // 4, so 240 degrees. Magenta takes the red branch because red is tested first on a tie: (0 -
    // 1) / 1 is -1, so -60, and the last line turns it into 300.
    hue *= 60;
    return static_cast<float>(hue < 0 ? hue + 360 : hue);
}

// Values with an alpha of 128 or more come out negative: opaque white, 0xFFFFFFFF, is -1.
// color_argb accepts that number and restores the same bits.
int32_t color_to_argb(void* self) { return static_cast<int32_t>(argb_of(*self_color(self))); }
int32_t color_to_known(void* self) { return static_cast<int32_t>(int_field(*self_color(self), "Known")); }
int32_t color_equals(void* self, const VariantArg* other) { return equal_values(self_color(self), argument(other)); }

template <int Shift>
uint8_t color_component(void* self) {
    // The shift picks the byte from the packed value: 24 for alpha, 16 for red, 8 for green and 0
    // for blue.
    return static_cast<uint8_t>((argb_of(*self_color(self)) >> Shift) & 0xFF);
}
int32_t color_is_known(void* self) { return int_field(*self_color(self), "Known") != 0 ? 1 : 0; }
// Decided by the Valid field and not by the components: a colour made from ARGB 0 is not empty.
int32_t color_is_empty(void* self) { return color_valid(*self_color(self)) ? 0 : 1; }
int32_t color_is_named(void* self) {
    ObjectRef o = self_color(self);
    // Also true for a name that FromName did not find in the table, for which color_is_known
    // returns 0.
    return int_field(*o, "Known") != 0 || !given_name(*o).empty() ? 1 : 0;
}
int32_t color_is_system(void* self) { return is_system_color(int_field(*self_color(self), "Known")) ? 1 : 0; }
PyObj* color_get_name(void* self) { return make_str(color_name(*self_color(self))); }

// One entry per known colour: getsa_<Name> of Color (the named colours)
// and of SystemColors (the system colours).
template <int32_t Known>
void* known_entry() {
    // The getters take no arguments, so the colour has to be part of the function itself; one
    // instance is compiled per table entry. Each call hands out a new object.
    return color_known(Known);
}

// K is the zero-based table index and K + 1 the KnownColor value. Both calls in register_colors
// pass the whole index range, so each of the two classes gets a getter for each table entry,
// system and named colours alike.
template <Lit Cls, int32_t... K>
void known_entries(AssemblyRegistry* r, std::integer_sequence<int32_t, K...>) {
    // Entries are found by name: the generated names are registered over.
    (r->add(Cls.text, (std::string("getsa_") + kKnownColors[K].name).c_str(),
            reinterpret_cast<void*>(&Guarded<Cls, "getsa_KnownColor", void* (*)()>::template call<&known_entry<K + 1>>)),
     ...);
}

void register_colors(AssemblyRegistry* r) {
    constexpr Lit cls = "WrpNs_System.WrpNs_Drawing.WrpCs_Color_18668428";
    add<cls, "ctor_000_Color", &color_components>(r);
    add<cls, "ctor_001_Color", &color_opaque>(r);
    add<cls, "ctor_002_Color", &color_empty>(r);
    // The four FromArgb overloads are a packed value, four components, an alpha with a base
    // colour, and three components. The second and fourth share their functions with the first two
    // constructors.
    add<cls, "call_000_FromArgb", &color_argb>(r);
    add<cls, "call_001_FromArgb", &color_components>(r);
    add<cls, "call_002_FromArgb", &color_with_alpha>(r);
    add<cls, "call_003_FromArgb", &color_opaque>(r);
    add<cls, "call_000_FromKnownColor", &color_known>(r);
    add<cls, "call_000_FromName", &color_from_name>(r);
    add<cls, "call_000_GetBrightness", &color_brightness>(r);
    add<cls, "call_000_GetHue", &color_hue>(r);
    add<cls, "call_000_GetSaturation", &color_saturation>(r);
    add<cls, "call_000_ToArgb", &color_to_argb>(r);
    add<cls, "call_000_ToKnownColor", &color_to_known>(r);
    add<cls, "call_000_Equals", &color_equals>(r);
    add<cls, "get_R", &color_component<16>>(r);
    add<cls, "get_G", &color_component<8>>(r);
    add<cls, "get_B", &color_component<0>>(r);
    add<cls, "get_A", &color_component<24>>(r);
    add<cls, "get_IsKnownColor", &color_is_known>(r);
    add<cls, "get_IsEmpty", &color_is_empty>(r);
    add<cls, "get_IsNamedColor", &color_is_named>(r);
    add<cls, "get_IsSystemColor", &color_is_system>(r);
    add<cls, "get_Name", &color_get_name>(r);
    add<cls, "getsa_Empty", &color_empty>(r);
    known_entries<cls>(r, std::make_integer_sequence<int32_t, kKnownColorCount>{});
    known_entries<"WrpNs_System.WrpNs_Drawing.WrpCs_SystemCo_D6EB270C">(r, std::make_integer_sequence<int32_t, kKnownColorCount>{});
}

// --------------------------------------------------------- ColorTranslator

int32_t to_win32(const VariantArg* color) {
    uint32_t argb = argb_of(*argument(color));
    // Exchanges red and blue and drops alpha: red 0x12, green 0x34, blue 0x56 becomes 0x00563412.
    return static_cast<int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

void* from_win32(int32_t value) {
    // The reverse of to_win32. The top byte is ignored and alpha is set to 255, so a colour's
    // transparency does not survive the round trip, nor does its known name.
    uint32_t v = static_cast<uint32_t>(value);
    return color_components(255, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

void* from_html(const StringArg* text) {
    Value read = Str::in(text);
    // A read that holds no string is handled as empty text, which yields the empty colour below
    // and not an exception.
    std::string html = std::holds_alternative<std::u16string>(read) ? utf8(std::get<std::u16string>(read)) : "";
    if (html.empty()) return color_empty();
    if (html[0] == '#' && (html.size() == 7 || html.size() == 4)) {
        std::string digits = html.substr(1);
        // The short form doubles each digit: "#1AF" is read as "#11AAFF".
        if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        uint32_t rgb = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
        // The whole text must have been consumed, because from_chars stops quietly at the first
        // character that is not a hex digit: "#12G456" would otherwise pass as 0x12. Such text
        // falls through to the name lookup, finds nothing there and ends in the exception.
        // Accepted values are made opaque.
        if (error == std::errc() && end == digits.data() + digits.size()) return handed(make_color(0xFF000000u | rgb));
    }
    int32_t known = known_by_name(html);
    if (known == 0) throw_managed("System.Exception", html + " is not a valid value for Int32.");
    return color_known(known);
}

PyObj* to_html(const VariantArg* color) {
    ObjectRef c = argument(color);
    // The empty colour becomes an empty string, which from_html turns back into the empty colour.
    if (!color_valid(*c)) return make_str(std::string());
    int64_t known = int_field(*c, "Known");
    // A known colour, system colours included, is written by name, so from_html can restore its
    // known value and not just its components.
    if (known != 0) return make_str(std::string(kKnownColors[known - 1].name));
    // Room for the #, six digits and the terminator. The mask below removes alpha, which keeps the
    // output to six digits: 0x80FF0000 is written as "#FF0000".
    char text[8];
    std::snprintf(text, sizeof(text), "#%06X", argb_of(*c) & 0xFFFFFF);
    return make_str(std::string(text));
}

void register_translator(AssemblyRegistry* r) {
    constexpr Lit cls = "WrpNs_System.WrpNs_Drawing.WrpCs_ColorTra_868BC239";
    add<cls, "call_000_ToWin32", &to_win32>(r);
    // The OLE and Win32 entries are bound to the same functions, so a change to to_win32 or
    // from_win32 affects both pairs.
    add<cls, "call_000_ToOle", &to_win32>(r);
    add<cls, "call_000_FromOle", &from_win32>(r);
    add<cls, "call_000_FromWin32", &from_win32>(r);
    add<cls, "call_000_FromHtml", &from_html>(r);
    add<cls, "call_000_ToHtml", &to_html>(r);
}

// ------------------------------------------------- the by-value records

// The records of the drawing helper class (docs/SCHEMA.md).
struct ShlColorObject {
    // Used just when known_color is 0 and flag 1 is set; for a known colour from_color takes the
    // value from the table.
    uint32_t argb;
    int32_t known_color;  // a KnownColor value, or 0
    int32_t flags;        // 1: not the empty colour
};
// One layout serves points and sizes, with a as X or Width and b as Y or Height. T is int32_t or
// float, matching the component type of the managed value.
template <class T>
struct ShlPair {
    T a, b;
};
template <class T>
struct ShlRect {
    T x, y, width, height;
};

template <const char* Type>
ObjectRef of_type(const VariantArg* value) {
    // Accepts the same kinds as argument but returns null where that one throws, and also requires
    // the exact type name. The converters below use this to answer 0 for a value that is not
    // theirs.
    ObjectRef object = value != nullptr && (value->kind == 0 || value->kind == 1) ? object_of(value->value) : nullptr;
    return object && object->type->name == Type ? object : nullptr;
}

// Named arrays are used because a string literal cannot be passed as a const char* template
// argument.
constexpr char kPoint[] = "System.Drawing.Point";
constexpr char kPointF[] = "System.Drawing.PointF";
constexpr char kSize[] = "System.Drawing.Size";
constexpr char kSizeF[] = "System.Drawing.SizeF";
constexpr char kRectangle[] = "System.Drawing.Rectangle";
constexpr char kRectangleF[] = "System.Drawing.RectangleF";

int32_t to_color(const VariantArg* value, ShlColorObject* out) {
    ObjectRef c = of_type<kColor>(value);
    // On a mismatch the result is 0 and the output record is left untouched, so a caller must look
    // at the result before reading it. to_pair and to_rect keep the same rule.
    if (!c) return 0;
    *out = {argb_of(*c), static_cast<int32_t>(int_field(*c, "Known")), color_valid(*c) ? 1 : 0};
    return 1;
}

void* from_color(const ShlColorObject* in) {
    // The order of the tests matters. The empty colour also has known_color 0 and argb 0, so
    // without the flag test it would come back as a valid transparent black. A known value is
    // tried next so that the name is restored. The record has no room for a name given to
    // FromName, so such a colour returns as plain ARGB.
    if ((in->flags & 1) == 0) return color_empty();
    if (in->known_color != 0) return color_known(in->known_color);
    return handed(make_color(in->argb));
}

template <const char* Type, class P, class T>
int32_t to_pair(const VariantArg* value, ShlPair<T>* out) {
    ObjectRef o = of_type<Type>(value);
    if (!o) return 0;
    *out = {static_cast<T>(P::a(*o)), static_cast<T>(P::b(*o))};
    return 1;
}

template <class P, class T>
void* from_pair(const ShlPair<T>* in) {
    return P::of(in->a, in->b);
}

template <const char* Type, class R, class T>
int32_t to_rect(const VariantArg* value, ShlRect<T>* out) {
    ObjectRef o = of_type<Type>(value);
    if (!o) return 0;
    // Passes through the double-based box, which holds int32 and float components exactly, so the
    // casts back to T lose nothing.
    auto b = R::box(*o);
    *out = {static_cast<T>(b.x), static_cast<T>(b.y), static_cast<T>(b.w), static_cast<T>(b.h)};
    return 1;
}

template <class R, class T>
void* from_rect(const ShlRect<T>* in) {
    return R::of(in->x, in->y, in->width, in->height);
}

void register_helper(AssemblyRegistry* r) {
    constexpr Lit cls = "Tazvel.Braxil.Interop.DrawBkwcbtHost";
    add<cls, "ToColor", &to_color>(r);
    add<cls, "FromColor", &from_color>(r);
    // The type name, the accessor type and the record's component type must agree in each line.
    // Just the name is checked at run time, by of_type.
    add<cls, "ToPoint", &to_pair<kPoint, PointV, int32_t>>(r);
    add<cls, "FromPoint", &from_pair<PointV, int32_t>>(r);
    add<cls, "ToPointF", &to_pair<kPointF, PointFV, float>>(r);
    add<cls, "FromPointF", &from_pair<PointFV, float>>(r);
    add<cls, "ToSize", &to_pair<kSize, SizeV, int32_t>>(r);
    add<cls, "FromSize", &from_pair<SizeV, int32_t>>(r);
    add<cls, "ToSizeF", &to_pair<kSizeF, SizeFV, float>>(r);
    add<cls, "FromSizeF", &from_pair<SizeFV, float>>(r);
    add<cls, "ToRectangle", &to_rect<kRectangle, RectV, int32_t>>(r);
    add<cls, "FromRectangle", &from_rect<RectV, int32_t>>(r);
    add<cls, "ToRectangleF", &to_rect<kRectangleF, RectFV, float>>(r);
    add<cls, "FromRectangleF", &from_rect<RectFV, float>>(r);
}

// How each value type describes itself.
template <class P>
std::u16string describe_compact(const tzref::Object& o) {
    // The describe hook takes just the object, so the separator is fixed by choosing between this
    // function and describe_spaced.
    return P::describe(o, ",");
}
template <class P>
std::u16string describe_spaced(const tzref::Object& o) {
    return P::describe(o, ", ");
}

void set_describe(const char* type, std::u16string (*describe)(const tzref::Object&)) {
    // The hook sits on the type's shared information and so applies to all objects of that type.
    // The cast is needed because require_type returns it as const.
    const_cast<TypeInfo*>(require_type(type))->describe = describe;
}

}  // namespace

// Declared outside the unnamed namespace, since it has to refer to the function defined in
// graphics_images.cpp.
void register_images(AssemblyRegistry* r);  // graphics_images.cpp

}  // namespace tzrk

namespace tzref::interop {

void register_assembly_behaviour(AssemblyRegistry* r) {
    using namespace tzrk;
    // Point is the one pair type described without a space after the comma. These hooks also
    // determine equality, because equal_values compares the texts they produce.
    set_describe(kPoint, &describe_compact<PointV>);
    set_describe(kPointF, &describe_spaced<PointFV>);
    set_describe(kSize, &describe_spaced<SizeV>);
    set_describe(kSizeF, &describe_spaced<SizeFV>);
    set_describe("System.Drawing.CharacterRange", &describe_spaced<RangeV>);
    set_describe(kRectangle, &RectV::describe);
    set_describe(kRectangleF, &RectFV::describe);
    set_describe(kColor, &describe_color);
    register_points(r);
    register_rectangles(r);
    register_colors(r);
    register_translator(r);
    register_helper(r);
    register_images(r);
}

}  // namespace tzref::interop
