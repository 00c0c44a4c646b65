/*
 * Converts parameter state to and from the JSON form of a patch. Saving turns each normalised
 * value into the parameter's text or a number in its own units; loading turns it back, builds the
 * complete list of values first and only then sets the parameters. importFile feeds a file from
 * disk into that loading path once its format matches. The JSON keys are parameter IDs, and IDs
 * the tree does not know are skipped in both directions.
 */
#include "patches/UserPatches.h"

#include "platform/FileGuards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane
{
namespace
{
/** A JSON value read as a number: true is 1, false 0; null, objects and lists are 0. */
double numberOf (const juce::var& value)
{
    if (value.isBool())
        return (bool) value ? 1.0 : 0.0;
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value;
    return 0.0;
}

// Reverses storedValue: text goes through the parameter's own parser, anything else is taken as a
// number in the parameter's units. A result that is not finite marks the value as unusable, and
// patchValues then puts the default in its place.
float normalisedFromVar (const juce::RangedAudioParameter& parameter, const juce::var& value)
{
    if (value.isString())
    {
        // A text such as "inf" reads as an endless number and would pin the parameter to an end of its range.
        const auto text = value.toString();
        // A choice name that is no number reads as 0 here, which is finite, so it still reaches
        // getValueForText.
        if (! std::isfinite (text.trim().getDoubleValue()))
            return std::numeric_limits<float>::quiet_NaN();
        return parameter.getValueForText (text);
    }

    const auto real = (float) numberOf (value);
    // Tested after narrowing to float, because a finite double such as 1e300 does not fit in one.
    if (! std::isfinite (real))
        return real;

    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (real));
}
} // namespace

juce::var UserPatches::storedValue (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto steps = parameter.getNumSteps();
    // A parameter with 2 to 63 steps is stored as its text, the rest as numbers in real units: on
    // a linear, unstepped range of 0 to 10, a normalised 0.5 becomes 5.0.
    if (steps >= 2 && steps <= 63)
        return parameter.getText (normalised, 1024);

    const auto& range = parameter.getNormalisableRange();
    return (double) range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

juce::var UserPatches::patchToVar (const juce::String& patchName, Tree& tree)
{
    auto* values = new juce::DynamicObject();
    // This var holds the reference that keeps the object alive while it is filled and after the
    // patch takes it.
    const juce::var parameters (values);

    for (const auto* id : patchParameterIds())
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr)
            continue;

        values->setProperty (id, storedValue (*parameter, parameter->getValue()));
    }

    auto* patch = new juce::DynamicObject();
    patch->setProperty ("format", "sorvane-patch");
    patch->setProperty ("version", 1);
    patch->setProperty ("name", patchName.isEmpty() ? juce::String ("untitled") : patchName);
    patch->setProperty ("parameters", parameters);
    return juce::var (patch);
}

void UserPatches::applyPatch (const juce::var& patch, Tree& tree)
{
    // A patch without a "parameters" object changes nothing (patchValues would give every default).
    const auto parameters = patch.getProperty ("parameters", {});
    if (parameters.getDynamicObject() == nullptr || parameters.isArray())
        return;

    setPatchValues (patchValues (patch, tree));
}

std::vector<UserPatches::PatchValue> UserPatches::patchValues (const juce::var& patch, Tree& tree)
{
    std::vector<PatchValue> values;
    const auto& ids = patchParameterIds();
    // Starting from the defaults means a parameter the patch leaves out is reset, not left at its
    // current value.
    for (int i = 0; i < numPatchable; ++i)
        if (auto* parameter = tree.getParameter (ids[(size_t) i]))
            values.push_back ({ parameter, parameter->getDefaultValue() });

    const auto parameters = patch.getProperty ("parameters", {});
    auto* named = parameters.getDynamicObject();
    if (named == nullptr || parameters.isArray())
        return values;

    for (const auto& property : named->getProperties())
    {
        auto* parameter = tree.getParameter (property.name.toString());
        if (parameter == nullptr)
            continue;

        // Infinite or NaN numbers and texts that read as such would poison the engine: they mean the default.
        const auto normalised = normalisedFromVar (*parameter, property.value);
        const auto value = std::isfinite (normalised) ? normalised : parameter->getDefaultValue();
        // Replacing an existing entry keeps one value per parameter. A known parameter outside the
        // defaults gathered above is appended instead.
        const auto same = std::find_if (values.begin(), values.end(),
                                        [parameter] (const PatchValue& v) { return v.parameter == parameter; });
        if (same != values.end())
            same->value = value;
        else
            values.push_back ({ parameter, value });
    }
    return values;
}

void UserPatches::setPatchValues (const std::vector<PatchValue>& values)
{
    // No check is made here: the values must already be finite and normalised, as patchValues
    // leaves them.
    for (const auto& v : values)
        v.parameter->setValueNotifyingHost (v.value);
}

int UserPatches::importFile (const juce::File& file, Tree& tree, int& count, juce::String* error)
{
    count = 0;
    if (error != nullptr)
        error->clear();

    const auto read = readJsonFile (file, maxImportBytes, maxPatchJsonDepth, "a patch file");
    if (read.error.isNotEmpty())
    {
        if (error != nullptr)
            *error = read.error;
        return 0;
    }

    const auto format = read.value.isObject() ? read.value.getProperty ("format", {}).toString() : juce::String();
    // A file that was read but has another format returns 0 with the error still empty, which
    // tells it apart from a file that could not be read.
    if (format != "sorvane-patch")
        return 0;

    applyPatch (read.value, tree);
    return 1;
}
} // namespace sorvane
