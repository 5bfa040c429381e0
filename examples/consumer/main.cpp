// A program of its own that uses XeltGraf through the installed headers: it
// hosts the control on a small canvas that keeps what was printed, draws a
// chart of three columns, hovers one and opens the menu. It exits with 1 and
// says why when the library does not behave, so a build that links but
// misbehaves is caught too.
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xeltgraficos/chart/xeltgraf.h>
#include <xeltgraficos/host/canvas.h>
#include <xeltgraficos/host/container.h>
#include <xeltgraficos/host/events.h>
#include <xeltgraficos/tooltip/tooltip_platform.h>

namespace {

// Text is 7 pixels a byte and 13 high; everything else is accepted and only
// the printed texts are kept.
class SmallCanvas : public xelt::Canvas {
public:
    // Grows over the canvas's whole life: Cls() counts but does not empty it, so a text stays
    // findable after a redraw.
    std::vector<std::string> printed;
    int clears = 0;

    xelt::Status BackColor(xelt::Colour) override { return {}; }
    xelt::Status ForeColor(xelt::Colour) override { return {}; }
    xelt::Status Cls() override {
        ++clears;
        return {};
    }
    xelt::Status ScaleWidth(xelt::Single& out) override {
        out = 400;
        return {};
    }
    xelt::Status ScaleHeight(xelt::Single& out) override {
        out = 300;
        return {};
    }
    xelt::Status TextWidth(std::string_view text, xelt::Single& out) override {
        // The size is in bytes, not letters: "Ventas" gives 42, while an accented letter in UTF-8
        // counts twice.
        out = 7.0f * static_cast<xelt::Single>(text.size());
        return {};
    }
    xelt::Status TextHeight(std::string_view, xelt::Single& out) override {
        out = 13;
        return {};
    }
    xelt::Status CurrentX(xelt::Single) override { return {}; }
    xelt::Status CurrentY(xelt::Single) override { return {}; }
    xelt::Status Print(std::string_view text) override {
        printed.emplace_back(text);
        return {};
    }
    xelt::Status Line(xelt::Single, xelt::Single, xelt::Single, xelt::Single, std::optional<xelt::Colour>,
                      bool) override {
        return {};
    }
    xelt::Status PSet(xelt::Single, xelt::Single, xelt::Colour) override { return {}; }
    xelt::Status DrawWidth(std::int16_t) override { return {}; }
    xelt::Status DrawStyle(std::int16_t) override { return {}; }
    xelt::Status FontSize(xelt::Single& out) override {
        // The size is read from the same object that Font() hands out, so a change made through
        // that reference shows here too, and the setters below show there.
        out = font_->Size;
        return {};
    }
    xelt::Status SetFontSize(xelt::Single points) override {
        font_->Size = points;
        return {};
    }
    xelt::Status SetFontName(std::string_view name) override {
        font_->Name = name;
        return {};
    }
    xelt::Status SetFontBold(bool on) override {
        font_->Bold = on;
        return {};
    }
    xelt::Status SetFontItalic(bool on) override {
        font_->Italic = on;
        return {};
    }
    xelt::Status SetFontStrikethru(bool on) override {
        font_->Strikethrough = on;
        return {};
    }
    xelt::Status SetFontUnderline(bool on) override {
        font_->Underline = on;
        return {};
    }
    xelt::Status Font(xelt::FontRef& out) override {
        out = font_;
        return {};
    }

private:
    // Created with the canvas and never replaced; the setters change its fields in place, so
    // references handed out earlier stay current.
    xelt::FontRef font_ = std::make_shared<xelt::FontObject>();
};

class SmallContainer : public xelt::Container {
public:
    std::vector<xelt::Menu> popups;

    xelt::Status PropertyChanged(std::string_view) override { return {}; }
    xelt::Status PopupMenu(const xelt::Menu& menu) override {
        // Stores a copy, so main() can look at the entries after the call has returned. No entry
        // is chosen, so the chart type stays as it was.
        popups.push_back(menu);
        return {};
    }
    xelt::Status hWnd(std::int32_t& out) override {
        // A fixed number with no real window behind it; CountingTips ignores the window handles it
        // is given.
        out = 0x100;
        return {};
    }
    xelt::Status InstanceHandle(std::int32_t& out) override {
        out = 0x200;
        return {};
    }
    xelt::Status NumberSeparators(xelt::Separadores& out) override {
        out = xelt::Separadores{};
        return {};
    }
};

// Tip windows are only counted.
class CountingTips : public xelt::TooltipPlatform {
public:
    int created = 0;

    void InitCommonControls() override {}
    xelt::HWND32 CreateWindowExA(std::uint32_t, const char* className, const char*, std::uint32_t, std::int32_t,
                                 std::int32_t, std::int32_t, std::int32_t, xelt::HWND32, std::int32_t,
                                 std::int32_t, void*) override {
        // Any other window class gets the null handle and is not counted, so created stands for
        // tooltip windows alone.
        if (std::string_view(className) != xelt::kTooltipsClass) return 0;
        // The count goes up before it is added: the first handle is 0x1001, the next 0x1002, so
        // none is zero and no two are alike.
        return 0x1000 + ++created;
    }
    std::intptr_t SendMessageA(xelt::HWND32, std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    bool DestroyWindow(xelt::HWND32) override { return true; }
};

// Checks add to this and go on instead of leaving, so one run reports all that went wrong; main()
// turns it into the exit code at the end.
int failures = 0;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "consumer: %s\n", what);
    ++failures;
}

void CheckOk(const xelt::Status& s, const char* what) {
    if (s.ok()) return;
    // The precision argument limits the output to the description's own length, so the text needs
    // no terminating zero. It must be an int, hence the cast.
    std::fprintf(stderr, "consumer: %s failed: %d %.*s\n", what, s.number(), static_cast<int>(s.description().size()),
                 s.description().data());
    ++failures;
}

}  // namespace

int main() {
    SmallCanvas canvas;
    SmallContainer container;
    CountingTips tips;
    {
        // The chart works on the three host objects, so they are declared before it and outlive
        // it. The inner block destroys it before the failures are judged, so its destructor is
        // part of the run.
        xelt::XeltGraf chart(canvas, container, tips);
        CheckOk(chart.Initialize(), "Initialize");
        CheckOk(chart.Título("Ventas"), "Título");
        CheckOk(chart.Introducir("Enero", 120), "Introducir");
        CheckOk(chart.Introducir("Febrero", 80.5f), "Introducir");
        // Colours are 0x00BBGGRR, so this column is given red and green; the two before it leave
        // their colours to the defaults.
        CheckOk(chart.Introducir("Marzo", 200, 0x0000FF, 0x00FF00), "Introducir");
        CheckOk(chart.Dibujar(), "Dibujar");

        // The count covers everything since the canvas was made: it fails too if Initialize,
        // Título or one of the Introducir calls had already cleared it.
        Check(canvas.clears == 1, "Dibujar did not clear the canvas once");
        bool titled = false;
        // The title has to arrive whole in a single Print; one printed in pieces would not match.
        for (const std::string& t : canvas.printed) titled = titled || t == "Ventas";
        Check(titled, "the title was not printed");

        const auto& columns = chart.Estado().Columnas;
        Check(columns && columns->Count() == 3, "the three columns are not kept");
        // Check() only records a failure, so the columns are tested again here before the first is
        // dereferenced.
        if (columns && columns->Count() > 0) {
            const xelt::CColumnas& first = *columns->begin();
            // Both comparisons are strict, so a rectangle left at zero or without area fails. The
            // hover below relies on these coordinates.
            Check(first.X1 < first.X2 && first.Y1 < first.Y2, "the first column has no rectangle");
            // Aims at the middle of the column, clear of its edges: with X1 = 60 and X2 = 100 the
            // pointer is at x = 80.
            CheckOk(chart.MouseMove(0, 0, (first.X1 + first.X2) / 2, (first.Y1 + first.Y2) / 2), "MouseMove");
            // Exactly one: a second window made for the same hover would fail as well.
            Check(tips.created == 1, "hovering a column made no tip window");
        }

        CheckOk(chart.MouseDown(xelt::kBotonDerecho, 0, 10, 10), "MouseDown");
        // The order matters: the counts are compared first, and && stops there, so popups[0] and
        // Entries[0] are read only when they exist. Just the first of the two captions is
        // compared.
        Check(container.popups.size() == 1 && container.popups[0].Entries.size() == 2 &&
                  container.popups[0].Entries[0].Caption == "Gráfico de Barras",
              "the right button did not open the chart-type menu");
    }
    if (failures != 0) return 1;
    std::puts("consumer: ok");
    return 0;
}
