/*
 * Mirrors the painted patch grid as child proxies that accessibility clients can read and press.
 * The paint code compares viewStateKey() with the last key it stored and, when they differ, posts
 * refreshAccess(), which drops the old proxies and builds new ones from the grid's own bounds
 * methods. The proxies keep no state of their own: their callbacks hold a guarded pointer to the
 * grid and ask it at the moment of the call.
 */
#include "views/PatchGrid.h"

namespace sorvane
{
namespace
{
/** A digest of what the cell proxies show and do: every item's id, name, group and category. */
juce::uint64 itemsDigest (const std::vector<PatchItem>& items)
{
    juce::uint64 digest = 14695981039346656037ull;
    // Multiplying after each xor makes the result depend on order as well as content, so a
    // reordered list gets a new digest too.
    auto mix = [&digest] (juce::uint64 v) { digest = (digest ^ v) * 1099511628211ull; };
    for (const auto& item : items)
    {
        // Going through 32 bits keeps a negative id from filling the upper half with sign bits.
        mix ((juce::uint64) (juce::uint32) item.id);
        mix ((juce::uint64) item.name.hashCode64());
        mix ((juce::uint64) item.group.hashCode64());
        mix ((juce::uint64) item.category.hashCode64());
    }
    return digest;
}
} // namespace

// Holds what decides which proxies exist, where they lie and what they are called. The loaded
// patch is left out because isOn asks for it live.
juce::String PatchGrid::viewStateKey (int visibleCount) const
{
    // Besides the count of items, their digest: a refreshed list of the same length (a renamed preset) must retitle
    // the cells too.
    return juce::String (page) + "|" + searchText() + "|" + juce::String (visibleCount) + "|" + (starredOnly ? "1" : "0")
           + "|" + category() + "|" + juce::String ((int) items.size()) + "|" + juce::String (getWidth()) + "x"
           + juce::String (getHeight()) + "|" + juce::String::toHexString ((juce::int64) itemsDigest (items));
}

// The bounds are rounded outwards, so x from 1.5 to 3.2 becomes 1 to 4. The returned reference
// survives growth of the list, as the proxy lives on the heap, but ends when the list is cleared.
access::Proxy& PatchGrid::addProxy (std::vector<std::unique_ptr<access::Proxy>>& list, const juce::String& title,
                                    juce::Rectangle<float> bounds, std::function<void()> press)
{
    auto proxy = std::make_unique<access::Proxy>();
    proxy->setTitle (title);
    proxy->onPress = std::move (press);
    proxy->setBounds (bounds.getSmallestIntegerContainer());
    addAndMakeVisible (*proxy);
    list.push_back (std::move (proxy));
    return *list.back();
}

void PatchGrid::refreshAccess()
{
    cellProxies.clear();
    controlProxies.clear();

    const auto visible = visibleItems();
    const auto list = pagesOf (visible);
    // The page may lie past the end after the list shrinks: page 5 of three pages shows index 2.
    // The clamp needs at least one page in the list.
    const auto& p = list[(size_t) juce::jlimit (0, (int) list.size() - 1, page)];
    const juce::Component::SafePointer<PatchGrid> self (this);

    for (int n = 0; n < p.count; ++n)
    {
        const auto& item = items[(size_t) visible[(size_t) (p.start + n)]];
        // Captured by value, since item refers into items, which may be refilled before the press.
        const auto id = item.id;
        auto& proxy = addProxy (cellProxies, item.name, cellBounds (n), [self, id] {
            if (self != nullptr && self->onPick)
                self->onPick (id);
        });
        proxy.setDescription (item.category.isEmpty() ? item.group : item.group + ", " + item.category);
        proxy.isOn = [self, id] { return self != nullptr && self->currentId && self->currentId() == id; };
    }

    auto& toggle = addProxy (controlProxies, "Starred only", starredOnlyBounds(), [self] {
        if (self != nullptr)
            self->toggleStarredOnly();
    });
    toggle.isOn = [self] { return self != nullptr && self->starredOnly; };

    const auto codes = chipCodes();
    for (int n = 0; n < codes.size(); ++n)
    {
        // Chip 0 goes by an empty code, just as the paint code lights it while the filter is
        // empty.
        const auto code = n == 0 ? juce::String() : codes[n];
        auto& chip = addProxy (controlProxies, n == 0 ? juce::String ("All categories") : "Category " + code,
                               chipBoundsIn (codes, n), [self, code] {
                                   if (self != nullptr)
                                       self->pickCategory (code);
                               });
        chip.isOn = [self, code] { return self != nullptr && self->getCategory && self->getCategory() == code; };
    }

    const auto banks = factoryBankCount();
    // Tab 0 is the "FACTORY" label, so the numbered tabs start at 1, while showBank() counts from
    // 0: tab 3 calls showBank (2).
    for (int tab = 1; tab <= banks; ++tab)
    {
        const auto r = bankTabBoundsFor (tab, banks);
        if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
            addProxy (controlProxies, "Factory bank " + juce::String (tab), r, [self, tab] {
                if (self != nullptr)
                    self->showBank (tab - 1);
            });
    }

    if (list.size() > 1)
    {
        addProxy (controlProxies, "Previous page", arrowBounds (false), [self] {
            if (self != nullptr)
                self->stepPage (-1);
        });
        addProxy (controlProxies, "Next page", arrowBounds (true), [self] {
            if (self != nullptr)
                self->stepPage (1);
        });
    }

    // addProxy() makes a proxy visible before its description and isOn are set, so a handler
    // created in between is discarded here.
    for (auto* proxies : { &cellProxies, &controlProxies })
        for (auto& proxy : *proxies)
            proxy->invalidateAccessibilityHandler();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);
}
} // namespace sorvane
