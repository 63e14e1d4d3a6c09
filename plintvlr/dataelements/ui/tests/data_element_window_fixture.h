#pragma once
// Shared by the data elements' window tests: a project of panel type 9, 14
// or 5 with the tests' tags (tests/fixture_project.h), a real page canvas in
// a test frame with a page editor fake around it, and an MDI frame whose
// client the element dialogs open in (the canvas fixture of the page
// editor's tests), with every data element dialog registered.

#include "plintvlr/dataelements/tests/fixture_project.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/pageedit/ui/tests/draw_window_fixture.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/tests/golden.h"
#include "plintvlr/shell/tests/screenshot.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/mdi_client.h"

#include <gtest/gtest.h>

#include <string>

class DataElementWindowFixture : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        RegisterDataElementDialogs();
    }

    // A project of the panel type with the tests' tags and a canvas of it
    // shown at `scale` times the panel screen's size.
    DrawWindow& OpenTagCanvas(int panelType, int scale = 1)
    {
        DrawWindow& canvas = OpenCanvas(panelType, scale, "CANVAS" + std::to_string(++projects_));
        EXPECT_TRUE(AddFixtureTags(Db()));
        return canvas;
    }

    // The dialog open in the dialogs' MDI client whose caption is `caption`;
    // null when there is none.
    template <class Dialog = TMDIDialog>
    Dialog* OpenDialog(const std::string& caption)
    {
        driver.ProcessEvents();
        for (TWindow* child : EditorFake().client->GetMDIChildren()) {
            if (Dialog* dialog = FindDialogIn<Dialog>(*child, caption))
                return dialog;
        }
        return nullptr;
    }
    // How many dialogs of the class are open in the client.
    template <class Dialog = TMDIDialog>
    int CountDialogs()
    {
        driver.ProcessEvents();
        int count = 0;
        for (TWindow* child : EditorFake().client->GetMDIChildren())
            count += FindDialogIn<Dialog>(*child, {}) ? 1 : 0;
        return count;
    }

    bool Screenshot(TWindow& window, const std::string& name) { return SaveScreenshot(driver.Grab(window), name); }

private:
    int projects_ = 0;

    // The window of the class below `parent` (with the caption, unless empty).
    template <class Dialog>
    static Dialog* FindDialogIn(TWindow& parent, const std::string& caption)
    {
        for (TWindow* window : parent.GetChildren()) {
            auto* dialog = dynamic_cast<Dialog*>(window);
            if (dialog && dialog->IsWindow() && (caption.empty() || dialog->GetWindowText() == caption))
                return dialog;
            if (Dialog* below = FindDialogIn<Dialog>(*window, caption))
                return below;
        }
        return nullptr;
    }
};
