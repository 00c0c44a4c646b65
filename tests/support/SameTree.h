#pragma once

// Whether two parsed trees are the same in every detail a reader of them could see: for values, the kind of every
// number as well as its bits, and the order of every object's members; for elements, the framework's own comparison
// (tags, attributes in order, text elements, children in order).

#include <juce_core/juce_core.h>

#include <cstring>

namespace torvik::testing
{
/** The first place where two values differ, as a path ("days/2024-01-01/3: int and double"); empty when they are
    the same. */
inline juce::String firstDifference (const juce::var& a, const juce::var& b, const juce::String& path = "root")
{
    const auto kind = [] (const juce::var& v) -> juce::String
    {
        if (v.isVoid()) return "void";
        if (v.isUndefined()) return "undefined";
        if (v.isBool()) return "bool";
        if (v.isInt()) return "int";
        if (v.isInt64()) return "int64";
        if (v.isDouble()) return "double";
        if (v.isString()) return "string";
        if (v.isArray()) return "array";
        if (v.getDynamicObject() != nullptr) return "object";
        return "other";
    };

    if (kind (a) != kind (b))
        return path + ": " + kind (a) + " and " + kind (b);

    if (const auto* left = a.getArray())
    {
        const auto* right = b.getArray();
        if (left->size() != right->size())
            return path + ": " + juce::String (left->size()) + " and " + juce::String (right->size()) + " items";
        for (int i = 0; i < left->size(); ++i)
            if (auto d = firstDifference (left->getReference (i), right->getReference (i), path + "/" + juce::String (i));
                d.isNotEmpty())
                return d;
        return {};
    }

    if (auto* left = a.getDynamicObject())
    {
        const auto& l = left->getProperties();
        const auto& r = b.getDynamicObject()->getProperties();
        if (l.size() != r.size())
            return path + ": " + juce::String (l.size()) + " and " + juce::String (r.size()) + " members";
        for (int i = 0; i < l.size(); ++i)
        {
            if (l.getName (i) != r.getName (i))
                return path + ": member " + juce::String (i) + " is " + l.getName (i).toString() + " and "
                       + r.getName (i).toString();
            if (auto d = firstDifference (*l.getVarPointerAt (i), *r.getVarPointerAt (i),
                                          path + "/" + l.getName (i).toString());
                d.isNotEmpty())
                return d;
        }
        return {};
    }

    if (a.isDouble())
    {
        const auto x = (double) a, y = (double) b;
        return std::memcmp (&x, &y, sizeof x) == 0 ? juce::String() : path + ": " + juce::String (x, 17) + " and "
                                                                          + juce::String (y, 17);
    }

    if (a.isString() || a.isInt() || a.isInt64() || a.isBool())
        return a.toString() == b.toString() ? juce::String() : path + ": " + a.toString().quoted() + " and "
                                                                   + b.toString().quoted();
    return {};
}

/** Whether two elements are the same tree, their attributes in the same order. */
inline bool sameXml (const juce::XmlElement* a, const juce::XmlElement* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->isEquivalentTo (b, false);
}
} // namespace torvik::testing
