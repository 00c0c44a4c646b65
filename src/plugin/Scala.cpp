#include "plugin/Scala.h"

#include "platform/CountText.h"

#include <cmath>

namespace sorvane::scala
{
namespace
{
/** Lines ended by CR, LF or CR LF; a final line end adds no empty line. */
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    auto p = text.getCharPointer();
    auto start = p;

    for (;;)
    {
        const auto c = *p;
        if (c == 0)
            break;

        if (c == '\r' || c == '\n')
        {
            lines.add (juce::String (start, p));
            ++p;
            if (c == '\r' && *p == '\n')
                ++p;
            start = p;
        }
        else
        {
            ++p;
        }
    }

    if (! start.isEmpty())
        lines.add (juce::String (start));

    return lines;
}

bool isCommentLine (const juce::String& line)
{
    return line.trimStart().startsWithChar ('!');
}

juce::String cutBefore (const juce::String& text, juce::juce_wchar character)
{
    const auto at = text.indexOfChar (character);
    return at >= 0 ? text.substring (0, at) : text;
}

bool isDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

bool isZero (const juce::String& digits)
{
    return digits.containsOnly ("0");
}

juce::String withoutLeadingZeros (const juce::String& digits)
{
    auto p = digits.getCharPointer();
    while (*p == '0')
        ++p;
    return juce::String (p);
}

/** log2 of a positive whole number written in decimal digits, of any length. Numbers too long for a double are
    read from their leading digits and their length. */
double log2OfDigits (const juce::String& digits)
{
    const auto significant = withoutLeadingZeros (digits);
    constexpr int exactDigits = 17;

    if (significant.length() <= exactDigits)
        return std::log2 (significant.getDoubleValue());

    const auto leading = significant.substring (0, exactDigits).getDoubleValue();
    return std::log2 (leading) + (double) (significant.length() - exactDigits) * std::log2 (10.0);
}

/** 1200 log2 (a / b) for positive whole numbers a and b given as digits. Ordinary numbers take the direct
    division; only numbers whose quotient a double cannot hold go through their logarithms, which keeps absurdly
    long ratios from turning into infinities or NaN. */
double ratioCents (const juce::String& a, const juce::String& b)
{
    const auto numerator = a.getDoubleValue();
    const auto denominator = b.getDoubleValue();
    const auto quotient = numerator / denominator;

    if (std::isfinite (numerator) && std::isfinite (denominator) && std::isnormal (quotient))
        return 1200.0 * std::log2 (quotient);

    return 1200.0 * (log2OfDigits (a) - log2OfDigits (b));
}

juce::String degreeError (int degree, const char* what)
{
    return "degree " + juce::String (degree) + " " + what;
}
} // namespace

TuningTable Scale::tuningTable() const noexcept
{
    TuningTable table;
    table.cents = cents;
    table.count = count;
    return table;
}

bool parse (const juce::String& text, Scale& scale, juce::String& error)
{
    juce::StringArray lines;
    for (const auto& line : splitLines (text))
        if (! isCommentLine (line))
            lines.add (line);

    if (lines.size() < 2)
    {
        error = "it has no degrees";
        return false;
    }

    scale.description = lines[0].trim();

    const auto countText = cutBefore (lines[1].trim(), ' ');
    if (! isDigits (countText))
    {
        error = "the note count is missing";
        return false;
    }

    // Compared as digits so that a count too long for an int cannot wrap around to a small or negative number.
    const auto significantCount = withoutLeadingZeros (countText);
    if (significantCount.isEmpty())
    {
        error = "it has no degrees";
        return false;
    }

    if (significantCount.length() > 3 || significantCount.getIntValue() > maxDegrees)
    {
        error = "it has more than " + sorvane::countText (maxDegrees) + " degrees";
        return false;
    }

    const auto n = significantCount.getIntValue();
    if (lines.size() < n + 2)
    {
        error = "it lists fewer degrees than it says";
        return false;
    }

    scale.cents.fill (0.0f);
    scale.count = 0;

    for (int j = 0; j < n; ++j)
    {
        const auto degree = j + 1;
        const auto t = cutBefore (cutBefore (lines[j + 2].trim(), ' '), '\t');
        double cents = 0.0;

        if (t.containsChar ('.'))
        {
            if (! t.containsOnly ("-+0123456789."))
            {
                error = degreeError (degree, "is not a number");
                return false;
            }
            cents = t.getDoubleValue();
        }
        else
        {
            const auto slash = t.indexOfChar ('/');
            const auto a = slash >= 0 ? t.substring (0, slash) : t;
            const auto b = slash >= 0 ? t.substring (slash + 1) : juce::String ("1");

            if (! isDigits (a) || ! isDigits (b))
            {
                error = degreeError (degree, "is not a ratio");
                return false;
            }

            if (isZero (a) || isZero (b))
            {
                error = degreeError (degree, "is not a positive ratio");
                return false;
            }

            cents = ratioCents (a, b);
        }

        // The table holds single-precision floats that the audio thread multiplies by the period count of a note:
        // a degree beyond any meant tuning would turn into infinities there.
        const auto stored = (float) cents;
        if (! std::isfinite (cents) || ! std::isfinite (stored) || std::abs (cents) > maxDegreeCents)
        {
            error = "degree " + sorvane::countText (degree) + " lies more than "
                    + sorvane::countText (maxDegreeOctaves)
                    + " octaves from the first note";
            return false;
        }

        scale.cents[(size_t) j] = stored;
    }

    if (! (scale.cents[(size_t) (n - 1)] > 0.0f))
    {
        error = "its period is not above its first note";
        return false;
    }

    scale.count = n;
    return true;
}
} // namespace sorvane::scala
