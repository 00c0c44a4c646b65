// The open editor at rest: with nothing sounding, only what the pages animate while nothing plays (the radial
// mixer's stars on OSC MIXER, the anchor view's waveforms on TEXTURE) is painted; every other page paints nothing.

#include "EditorFixture.h"

#include "platform/Skin.h"

#include <memory>
#include <vector>

namespace torvik::testing
{
namespace
{
using sorvane::SorvaneContent;

/** What the window painted: each component's paint with the area it covered, in the editor's coordinates. */
struct PaintLog
{
    struct Entry
    {
        juce::String component;
        juce::Rectangle<int> area;
    };

    juce::Component* top = nullptr;
    std::vector<Entry> entries;
    /** The content, and the area its children asked it to repaint, in its design pixels. */
    juce::Component* content = nullptr;
    double requestedArea = 0.0;
};

/** Stands in for a component's cached image without caching anything: it notes each paint in the log and paints
    the component as the framework would without it. */
class PaintRecorder : public juce::CachedComponentImage
{
public:
    PaintRecorder (juce::Component& ownerToUse, std::shared_ptr<PaintLog> logToUse)
        : owner (ownerToUse), log (std::move (logToUse))
    {
    }

    void paint (juce::Graphics& g) override
    {
        if (! g.isClipEmpty() && log->top != nullptr)
        {
            auto name = owner.getComponentID();
            if (name.isEmpty())
                name = owner.getName();
            if (name.isEmpty())
                name = typeid (owner).name();
            log->entries.push_back ({ name, log->top->getLocalArea (&owner, g.getClipBounds()) });
        }
        owner.paintEntireComponent (g, false);
    }

    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        if (&owner == log->content)
        {
            const auto inside = area.getIntersection (owner.getLocalBounds());
            log->requestedArea += (double) inside.getWidth() * inside.getHeight();
        }
        return true;
    }
    void releaseResources() override {}

private:
    juce::Component& owner;
    std::shared_ptr<PaintLog> log;
};

/** Puts a recorder on every component under parent that has none yet. */
void recordPaintsBelow (juce::Component& parent, const std::shared_ptr<PaintLog>& log)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage (new PaintRecorder (*child, log));
        recordPaintsBelow (*child, log);
    }
}

struct RestCase
{
    int page;
    int skin;
};

class EditorAtRest : public ::testing::TestWithParam<RestCase>
{
};

TEST_P (EditorAtRest, PaintsOnlyWhatMoves)
{
    const auto [page, skinIndex] = GetParam();
    const auto skinName = mirrow::skin::names()[skinIndex];
    SCOPED_TRACE (juce::String (SorvaneContent::sectionNames[(size_t) page]) + ", " + skinName);
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to put the window on";

    const auto previousSkin = mirrow::skin::current().name;
    mirrow::skin::setCurrent (skinName);

    EditorFixture f;
    f.processor->hintsOn = false;
    auto& content = f.open (0.9);
    content.applySkin();

    // Away from the pointer, so that no hover changes what the pages show.
    juce::Desktop::setMousePosition ({ 1919, 1079 });
    f.editor->setTopLeftPosition (0, 0);
    f.editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.editor->setVisible (true);

    // Every page once, as a musician looks around, then the page under test until its flip has settled.
    for (const auto shown : { SorvaneContent::oscMixer, SorvaneContent::sky, SorvaneContent::texture,
                              SorvaneContent::patches, SorvaneContent::midi })
    {
        content.showSection (shown);
        pumpMessages (60);
    }
    content.showSection (page);
    pumpMessages (700);
    // The approach passing when the editor opens flashes the provenance card once; rest begins after the flash.
    for (int i = 0; i < 40 && content.originDiagram.recentlyFlashed(); ++i)
        pumpMessages (100);
    pumpMessages (200);

    auto log = std::make_shared<PaintLog>();
    log->top = f.editor.get();
    log->content = &content;
    recordPaintsBelow (*f.editor, log);
    // Putting the recorders in repaints each component once.
    pumpMessages (300);
    log->entries.clear();
    log->requestedArea = 0.0;
    constexpr double seconds = 1.5;
    pumpMessages ((int) (seconds * 1000.0));

    // What may move: the stars turning inside the mixer's ring, the waveforms scrolling in the anchor view. Their
    // repaints a second may cover the view some times over (the stars step ten times a second over the part of the
    // disc they turn in; the waveforms are drawn at most fifteen times a second, the slow rows only once they have
    // scrolled a step worth showing: about 8 times the view's area, against 12 to 13 with every row on every
    // frame), well short of repainting all that can move on every tick of their 30 Hz clocks.
    juce::Component* animated = nullptr;
    double timesAreaPerSecond = 0.0;
    if (page == SorvaneContent::oscMixer)
    {
        animated = &content.radialMixer;
        timesAreaPerSecond = 8.0;
    }
    if (page == SorvaneContent::texture)
    {
        animated = &content.anchorView;
        timesAreaPerSecond = 10.0;
    }
    juce::Rectangle<int> moving;
    if (animated != nullptr)
        moving = f.editor->getLocalArea (animated, animated->getLocalBounds()).expanded (2);

    int outside = 0;
    for (const auto& entry : log->entries)
    {
        if (moving.contains (entry.area))
            continue;
        if (++outside <= 12)
            ADD_FAILURE() << entry.component << " painted " << entry.area.toString() << " outside the moving area "
                          << moving.toString();
    }
    EXPECT_EQ (outside, 0) << "of " << log->entries.size() << " paints";
    if (animated != nullptr)
    {
        EXPECT_GT (log->entries.size(), 0u) << "what moves at rest was not painted";
        const auto viewArea = (double) animated->getWidth() * animated->getHeight();
        const auto times = log->requestedArea / seconds / viewArea;
        RecordProperty ("timesAreaPerSecond", juce::String (times, 2).toStdString());
        EXPECT_LE (times, timesAreaPerSecond) << "repainted " << times << " times the view's area a second";
        EXPECT_GT (times, 0.0);
    }
    else
    {
        EXPECT_EQ (log->requestedArea, 0.0) << "a page where nothing moves asked for repaints";
    }

    f.editor->removeFromDesktop();
    mirrow::skin::setCurrent (previousSkin);
}

std::string restCaseName (const ::testing::TestParamInfo<RestCase>& info)
{
    static const char* const pages[] = { "Sky", "OscMixer", "Envelope", "Patches", "Texture", "Midi" };
    return std::string (pages[info.param.page]) + (info.param.skin == 0 ? "Graphite" : "Bone");
}

INSTANTIATE_TEST_SUITE_P (EveryPageBothSkins, EditorAtRest,
                          ::testing::Values (RestCase { SorvaneContent::sky, 0 }, RestCase { SorvaneContent::sky, 1 },
                                             RestCase { SorvaneContent::oscMixer, 0 },
                                             RestCase { SorvaneContent::oscMixer, 1 },
                                             RestCase { SorvaneContent::patches, 0 },
                                             RestCase { SorvaneContent::patches, 1 },
                                             RestCase { SorvaneContent::texture, 0 },
                                             RestCase { SorvaneContent::texture, 1 },
                                             RestCase { SorvaneContent::midi, 0 }, RestCase { SorvaneContent::midi, 1 }),
                          restCaseName);
} // namespace
} // namespace torvik::testing
