#pragma once

#include "foundation/Variant.h"

#include <list>
#include <map>

namespace zolt
{
// An observable settings store: property id -> Variant. Every change reaches the owner through
// onPropertyChanged and, when asked, the listeners. Entries are only added or replaced.
// No lock: users serialise access.
class PropertyContainer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void propertyChanged(int id, const Variant& value) = 0;
        virtual void propertyRemoved(int id) {}
    };

    virtual ~PropertyContainer() = default;

    // The owner's hook, called for every stored or re-announced value.
    virtual void onPropertyChanged(int id, const Variant& value) {}

    // Stores value (sharing its held object), calls onPropertyChanged and, if notify, every listener
    // in registration order. Equal values are announced again.
    void setProperty(int id, const Variant& value, bool notify);

    template <typename T>
    void setProperty(int id, const T& value, bool notify)
    {
        setProperty(id, Variant(value), notify);
    }

    // The stored value, or defaultValue when the id is absent or holds another type.
    template <typename T>
    T getProperty(int id, const T& defaultValue) const
    {
        const auto entry = properties.find(id);
        if (entry == properties.end())
            return defaultValue;
        if (const auto* held = dynamic_cast<const Variant::VariantImpl<T>*>(entry->second.impl.get()))
            return held->value;
        return defaultValue;
    }

    // Re-announces the stored value of id to the hook and to every listener; nothing for an absent id.
    void notifyPropertyChange(int id);

    // No duplicate check: a listener added twice is told twice.
    void addListener(Listener* listener);
    // Removes every registration of the listener.
    void removeListener(Listener* listener);

    // Readable by users (a settings editor looks values up); written only through the operations above.
    // Non-owning; a listener must not add or remove listeners from inside propertyChanged.
    std::list<Listener*> listeners;
    std::map<int, Variant> properties;
};
} // namespace zolt
