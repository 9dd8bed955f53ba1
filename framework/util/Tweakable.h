// The macros of tweakable debug values (see TweakableValues.h): M(5), M(0.25f), M("text"), and
// M1( to M9(, the same, for places where M is taken. In builds for development a call gives the
// reloaded value once Alt+R has parsed it and the compiled one until then; in player's builds
// it is the literal itself. A call cannot stand in a constant expression in builds for
// development.
//
// Include this only where constants are tweaked, after every other header: it defines the short
// macro names, which clash with headers that call their template parameters M.
#pragma once

#include "framework/util/TweakableValues.h"

#include <source_location>
#include <type_traits>

#if defined(HM_DEBUG_KEYS)
#define HM_TWEAKABLE_VALUES 1
#endif

namespace Vesk
{

// The value of a call: the holder's, once valid, in the literal's own kind; else the compiled one.
template <typename T> T TweakableValue(TweakableDescriptor& descriptor, T compiled)
{
    TweakableHolder* holder = descriptor.unused != 0 ? UseTweakableValue(descriptor) : descriptor.holder;
    if (holder == nullptr || !holder->valid)
        return compiled;
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(holder->doubleValue);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(holder->intValue);
    else
        return holder->stringValue.c_str();
}

} // namespace Vesk

#if defined(HM_TWEAKABLE_VALUES)
// The descriptors go to one section, which the linker gathers into the program's table.
#define HM_TWEAKABLE(value)                                                                                  \
    (::Vesk::TweakableValue(                                                                                 \
        []() -> ::Vesk::TweakableDescriptor& {                                                               \
            constexpr auto place = std::source_location::current();                                          \
            static ::Vesk::TweakableDescriptor descriptor                                                    \
                __attribute__((section("hm_tweakables"), used)) = {1, nullptr, place.file_name(),            \
                                                                   static_cast<int>(place.column()),         \
                                                                   static_cast<int>(place.line())};          \
            return descriptor;                                                                               \
        }(),                                                                                                 \
        value))
#else
#define HM_TWEAKABLE(value) (value)
#endif

#define M(value) HM_TWEAKABLE(value)
#define M1(value) HM_TWEAKABLE(value)
#define M2(value) HM_TWEAKABLE(value)
#define M3(value) HM_TWEAKABLE(value)
#define M4(value) HM_TWEAKABLE(value)
#define M5(value) HM_TWEAKABLE(value)
#define M6(value) HM_TWEAKABLE(value)
#define M7(value) HM_TWEAKABLE(value)
#define M8(value) HM_TWEAKABLE(value)
#define M9(value) HM_TWEAKABLE(value)
