#pragma once
// Shared by the tests that drive the page editor in the started program: a
// type 14 project with the data elements' tests' tags and two empty pages,
// left closed as the last project (its ports have a protocol, so the page
// editor opens at start without asking for one), the open page editor with
// its canvas and page model, points of the panel screen on the canvas, the
// dialog of a class open in the MDI client, and a stored page as hex.

#include "plintvlr/dataelements/tests/fixture_project.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/tests/shell_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

class PageSession : public ShellTest {
protected:
    // A comms block a page can use: 10 points on protocol 3 at panel word 5.
    static void WriteCommsBlock(adatabase& db, std::uint16_t number)
    {
        cbClass block(number);
        block.SetTypeByte(0x21);
        block.SetFrequency(1);
        block.SetPointCount(10);
        block.SetPanelAddressWord(5);
        block.SetProtocol(3);
        const std::uint8_t address[] = {0x01, 0x64, 0x00};
        block.SetRemoteAddress(address);
        ASSERT_EQ(block.Write(db), 0);
    }

    // `more` adds what else the project holds while it is open.
    template <class More>
    void MakeProject(const std::string& name, More&& more)
    {
        MakeLastProject(name, 14);
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject(name), 1);
        ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
        ASSERT_TRUE(AddFixtureTags(db));
        more();
        for (std::uint8_t page : {1, 2}) {
            const std::uint8_t empty[] = {page, 0, 0};
            ASSERT_EQ(db.PutPage(page, empty, sizeof empty), 0);
        }
        db.Close();
        _QSglobals.NewDatabase();
    }

    TGraphEditor& Editor()
    {
        auto* editor = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    DrawWindow& Canvas() { return *Editor().GetDrawWindow(); }
    SizeRectManager& Model() { return Canvas().GetModel(); }
    // A point of the panel screen (pixels from the top left) in the canvas's client area.
    TPoint At(int x, int y)
    {
        const TSize screen = Canvas().GetScreenSize();
        const TRect client = Canvas().GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }
    // The first element of the class on the page; null when there is none.
    template <class Element>
    Element* Find()
    {
        for (int i = 0; i < Model().GetElements().Count(); ++i) {
            if (auto* element = dynamic_cast<Element*>(Model().GetElements()[i]))
                return element;
        }
        return nullptr;
    }
    // The open dialog or sheet of the class in the MDI client; null when none.
    template <class Dialog>
    Dialog* OpenHosted()
    {
        driver.ProcessEvents();
        for (TWindow* host : Client().GetChildren())
            for (TWindow* child : host->GetChildren())
                if (auto* dialog = dynamic_cast<Dialog*>(child); dialog && dialog->IsWindow())
                    return dialog;
        return nullptr;
    }
    std::string Stored(std::uint32_t page)
    {
        std::vector<std::uint8_t> buffer(20000);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (_QSglobals.GetDatabase().GetPage(page, buffer.data(), n) != 0)
            return "(none)";
        std::string text;
        char part[4];
        for (std::uint16_t i = 0; i < n; ++i) {
            std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", buffer[i]);
            text += part;
        }
        return text;
    }
};
