#pragma once

#include "foundation/LevelMeterModes.h"
#include "foundation/UILanguage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace juce
{
class String;
}

namespace zolt::variant_text
{
// Text-to-number reading shared by the value types. Failures throw std::invalid_argument (no number)
// or std::out_of_range (outside the target's range), as the standard conversions do.
int parseInt(const std::string& text);               // std::stoi, base 10
unsigned int parseUnsigned(const std::string& text); // 0 to 2^32 - 1; "-n" wraps modulo 2^32
double parseDouble(const std::string& text);         // std::stod
} // namespace zolt::variant_text

// A typed property value. The value object is shared by every copy of a Variant, so a change made
// through one copy (fromString, fromBinary) is seen through all of them.
class Variant
{
public:
    // The value object: knows its own type and converts itself to and from text and bytes.
    class BaseVariantImpl
    {
    public:
        virtual ~BaseVariantImpl() = default;
        virtual std::string toString() const { return {}; }
        virtual void fromString(const std::string& text) {}
        virtual std::vector<unsigned char> toBinary() const { return {}; }
        virtual void fromBinary(const std::vector<unsigned char>& bytes) {}
    };

    // Holds one value of type T. The second argument only selects specialisations; it is void for
    // every type a Variant holds, so users test the held type with VariantImpl<T>.
    template <typename T, typename Selector = void>
    class VariantImpl;

    // The ten types a Variant can hold.
    template <typename T>
    static constexpr bool isValueType =
        std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int>
        || std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>
        || std::is_same_v<T, juce::String> || std::is_same_v<T, zolt::editing::UILanguage>
        || std::is_same_v<T, LevelMeterModes::LevelMeterMode>
        || std::is_same_v<T, LevelMeterModes::MeasurementMode>;

    Variant() = default;

    template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Variant>>>
    explicit Variant(const T& value);

    // The held value. Converts nothing: throws std::runtime_error unless the Variant holds exactly a T.
    template <typename T>
    T get() const;

    // Null in an empty Variant.
    std::shared_ptr<BaseVariantImpl> impl;
};

template <typename T, typename Selector>
class Variant::VariantImpl : public Variant::BaseVariantImpl
{
public:
    static_assert(isValueType<T>, "Variant cannot hold this type");

    explicit VariantImpl(const T& initialValue) : value(initialValue) {}

    std::string toString() const override
    {
        if constexpr (std::is_same_v<T, std::string>)
            return value;
        else if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>)
            return std::to_string(static_cast<int>(value));
        else if constexpr (std::is_arithmetic_v<T>)
            return std::to_string(value); // floating values always with six decimals
        else
            return BaseVariantImpl::toString(); // juce::String has no text form
    }

    // A text that does not parse throws and leaves the value unchanged.
    void fromString(const std::string& text) override
    {
        using namespace zolt::variant_text;
        if constexpr (std::is_same_v<T, std::string>)
            value = text;
        else if constexpr (std::is_same_v<T, bool>)
            value = parseInt(text) != 0;
        else if constexpr (std::is_same_v<T, int>)
            value = parseInt(text);
        else if constexpr (std::is_enum_v<T>)
            value = static_cast<T>(parseInt(text)); // no range check: every int is a valid value
        else if constexpr (std::is_same_v<T, unsigned int>)
            value = parseUnsigned(text);
        else if constexpr (std::is_floating_point_v<T>)
            value = static_cast<T>(parseDouble(text));
        else
            BaseVariantImpl::fromString(text);
    }

    // Numbers as their raw little-endian bytes, bool as one byte, strings as their characters.
    std::vector<unsigned char> toBinary() const override
    {
        if constexpr (std::is_same_v<T, std::string>)
            return { value.begin(), value.end() };
        else if constexpr (std::is_same_v<T, bool>)
            return { static_cast<unsigned char>(value ? 1 : 0) };
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        {
            std::vector<unsigned char> bytes(sizeof(T));
            std::memcpy(bytes.data(), &value, sizeof(T));
            return bytes;
        }
        else
            return BaseVariantImpl::toBinary();
    }

    // Copies as many bytes as are given, up to the value's size, over the value's first bytes.
    void fromBinary(const std::vector<unsigned char>& bytes) override
    {
        if constexpr (std::is_same_v<T, std::string>)
            value.assign(bytes.begin(), bytes.end());
        else if constexpr (std::is_same_v<T, bool>)
        {
            // Any non-zero byte is true; copying it raw could leave an invalid bool.
            if (!bytes.empty())
                value = bytes[0] != 0;
        }
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(T)));
        else
            BaseVariantImpl::fromBinary(bytes);
    }

    T value;
};

template <typename T, typename>
Variant::Variant(const T& value) : impl(std::make_shared<VariantImpl<T>>(value))
{
}

template <typename T>
T Variant::get() const
{
    static_assert(isValueType<T>, "Variant cannot hold this type");
    if (const auto* held = dynamic_cast<const VariantImpl<T>*>(impl.get()))
        return held->value;
    throw std::runtime_error("Variant::get: Invalid type exception.");
}
