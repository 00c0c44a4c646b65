#pragma once

#include "plugin/History.h"
#include "support/ControlDriving.h"
#include "support/PatchTree.h"

#include <gtest/gtest.h>

namespace sorvane
{
/** The 116-parameter tree with the undo history watching it, as controls meet them in the editor. */
class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override { history.attach (tree.parameters); }

    size_t undoSteps() const { return history.undoStack.size(); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.parameters.getParameter (id); }

    torvik::testing::PatchTree tree;
    History history;
};

} // namespace sorvane
