/*
 * Stores and announces property values; the owner's hook hears each change before any listener
 * does.
 */
#include "foundation/PropertyContainer.h"

namespace zolt
{
void PropertyContainer::setProperty(int id, const Variant& value, bool notify)
{
    // operator[] inserts an absent id or replaces the value it holds.
    properties[id] = value;
    onPropertyChanged(id, value);

    if (notify)
        for (auto* listener : listeners)
            listener->propertyChanged(id, value);
}

void PropertyContainer::notifyPropertyChange(int id)
{
    const auto entry = properties.find(id);
    if (entry == properties.end())
        return;

    // A copy keeps the held object alive even if a callback replaces the entry.
    const Variant value = entry->second;
    onPropertyChanged(id, value);
    for (auto* listener : listeners)
        listener->propertyChanged(id, value);
}

void PropertyContainer::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void PropertyContainer::removeListener(Listener* listener)
{
    // std::list::remove drops every equal pointer, so a listener added twice goes in one call.
    listeners.remove(listener);
}
} // namespace zolt
