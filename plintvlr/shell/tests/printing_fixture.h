#pragma once
// A started program whose printer writes PDF files to the build folder's
// "printouts", on Letter paper with half-inch margins whatever the machine's
// default, with the printed pages' screenshots beside the others.

#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/tests/pdf_pages.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/shell/text_page_printout.h"
#include "platform/gdi/printer.h"
#include "platform/tests/scoped_env.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <filesystem>
#include <optional>
#include <string>

class PrintingFixture : public ShellTest {
protected:
    void SetUp() override
    {
        // Before the fixture moves into the program folder: the build folder.
        shots_ = ScreenshotFolder();
        folder_ = shots_.parent_path() / "printouts";
        std::filesystem::create_directories(folder_);
        ShellTest::SetUp();
        // A PDF without a chosen file goes to the documents folder: the test's own.
        home_.emplace("HOME", program_.c_str());
        BeforeStart();
        MakeLastProject("PRINTS", 14);
        Start();
        // The same paper whatever the machine's default: Letter, half-inch margins.
        QPrinter& printer = Frame().GetPrinter()->GetQPrinter();
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    }

    // What a fixture registers before the program starts.
    virtual void BeforeStart() {}

    void Shot(const QImage& image, const std::string& name)
    {
        std::filesystem::create_directories(shots_);
        EXPECT_TRUE(image.save(QString::fromStdString((shots_ / (name + ".png")).string())));
    }

    std::string Pdf(const std::string& name) const { return (folder_ / (name + ".pdf")).string(); }

    // Prints with the frame's printer to that file; true when it printed and
    // said where the file went.
    bool PrintTo(const std::string& file, TextPagePrintout& printout)
    {
        std::filesystem::remove(file);
        Frame().GetPrinter()->SetOutputFileName(file);
        driver.AnswerMessageBox(IDOK);
        const std::size_t told = driver.MessageBoxes().size();
        const bool printed = Frame().Print(nullptr, printout);
        EXPECT_EQ(driver.MessageBoxes().size(), told + 1);
        if (driver.MessageBoxes().size() == told + 1) {
            EXPECT_EQ(driver.MessageBoxes().back().text, "The printout was written to the file " + file);
        }
        EXPECT_TRUE(pdf_pages::LooksComplete(file)) << file;
        return printed;
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        home_.reset();
    }

    std::filesystem::path shots_;
    std::filesystem::path folder_;
    std::optional<ScopedEnv> home_;
};
