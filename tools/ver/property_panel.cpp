// The property panel: rows built from the interface's type information,
// values read and written through Invoke.
#include "tools/ver/property_panel.h"

#include <array>
#include <cstdlib>

#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "chart/automation.h"
#include "qt/conversions.h"
#include "qt/property_file.h"
#include "qt/system_colours.h"

namespace xelt::tools {

namespace {

using qt::Described;

// A getter and its setter share a dispid, so the kind tells them apart. The result points into the
// member table, and its kind is what setProperty passes on to Invoke. Null means that the property
// cannot be written, which setProperty reports as MiembroDesconocido.
const MemberInfo* Setter(DispId id) {
    for (const MemberInfo& m : XeltGrafMembers())
        if (m.dispid == id && (m.kind == MemberKind::PropertyLet || m.kind == MemberKind::PropertySet)) return &m;
    return nullptr;
}

// A colour this close to the background (summed channel differences) is
// hard to see in the chart.
constexpr int kHardToSee = 120;

// Runs from 0 to 765 and ignores alpha. Against black, #202020 is 3 * 32 = 96 away and is flagged,
// while #282828 is 3 * 40 = 120 away and is not, since ShowValue compares with a strict less-than.
int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour in the middle of the chart's background, framed in the
// panel's text colour so that the swatch shows on any style.
QPixmap Swatch(const QColor& colour, const QColor& background, const QColor& frame, bool isBackground) {
    QPixmap pixmap(22, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Painted from the outside in: the frame over the whole pixmap, the background one pixel
    // inside it, then the colour with a margin of background around it.
    p.fillRect(QRect(0, 0, 22, 14), frame);
    // Color_Fondo's own swatch is one plain field of its colour. Other colours take that field too
    // when the background could not be read, and the patch drawn next then merges with it.
    p.fillRect(QRect(1, 1, 20, 12), isBackground || !background.isValid() ? colour : background);
    if (!isBackground) p.fillRect(QRect(5, 4, 12, 6), colour);
    return pixmap;
}

const char* const kLegendNote = "El control no tiene leyenda: este valor se guarda con el aspecto, pero no dibuja nada.";

}  // namespace

PropertyPanel::PropertyPanel(qt::XeltGrafWidget& chart, QWidget* parent) : QTreeWidget(parent), chart_(chart) {
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Propiedad"), QStringLiteral("Valor"), QString()});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setRootIsDecorated(true);
    Build();
    // Connected after Build, whose own texts and flags would otherwise arrive in OnItemChanged as
    // if the user had made them; filling_ is not set while Build runs.
    connect(this, &QTreeWidget::itemChanged, this, &PropertyPanel::OnItemChanged);
    // Activating a colour or font row does the same as its "…" button. Headings match no row, and
    // rows of other types open nothing.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        for (const Row& row : rows_) {
            if (row.item != item) continue;
            if (row.get->result == VarType::Colour) PickColour(row);
            if (row.get->result == VarType::Font) PickFont(row);
        }
    });
    // Build creates the rows without values; this first reading fills them in.
    refresh();
}

// Makes one row for each readable property of the two categories; a property of any other category
// gets no row. rows_ ties each tree item to its member description, and every later lookup goes
// through it.
void PropertyPanel::Build() {
    // Categories in a fixed order, the properties in slot order inside each.
    for (const char* category : {"Apariencia", "Fuente"}) {
        auto* group = new QTreeWidgetItem(this, {QString::fromUtf8(category)});
        // Enabled only, so that a heading can be expanded but not selected, checked or edited.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        for (const MemberInfo& m : XeltGrafMembers()) {
            if (m.kind != MemberKind::PropertyGet || m.category != category) continue;
            auto* item = new QTreeWidgetItem(group, {QString::fromStdString(m.name)});
            item->setData(0, Qt::UserRole, QString::fromStdString(m.name));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (m.result == VarType::Boolean) flags |= Qt::ItemIsUserCheckable;
            if (m.result == VarType::String) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            rows_.push_back({&m, item});
            if (m.name == "Mostrar_Leyenda") {
                item->setText(2, QStringLiteral("solo se guarda"));
                item->setForeground(2, palette().brush(QPalette::Disabled, QPalette::Text));
                for (int column = 0; column < 3; ++column) item->setToolTip(column, QString::fromUtf8(kLegendNote));
            }
            if (m.result == VarType::Colour || m.result == VarType::Font) {
                auto* pick = new QToolButton(this);
                pick->setText(QStringLiteral("…"));
                pick->setToolTip(m.result == VarType::Colour ? QStringLiteral("Elegir el color")
                                                             : QStringLiteral("Elegir la fuente"));
                // A copy, because rows_ may move its elements as later rows are added and a
                // reference kept by the button would dangle. The copy's on and hardToSee go stale,
                // but the pickers read only its get.
                const Row row = rows_.back();
                connect(pick, &QToolButton::clicked, this, [this, row] {
                    if (row.get->result == VarType::Colour) PickColour(row);
                    else PickFont(row);
                });
                // The tree takes ownership of the button and places it in the third column.
                setItemWidget(item, 2, pick);
            }
        }
    }
    expandAll();
}

// Reads Color_Fondo from the control, not from its row, and resolves it against the chart's
// palette, so a system colour comes out as the chart shows it. When any step fails the result is
// an invalid QColor, which Swatch and ShowValue test for.
QColor PropertyPanel::Background() const {
    for (const Row& row : rows_) {
        if (row.get->dispid != dispid_xeltgraf::Color_Fondo) continue;
        Variant value;
        Colour c = 0;
        QColor shown;
        if (chart_.call([&](XeltGraf& x) { return Invoke(x, row.get->dispid, MemberKind::PropertyGet, {}, value); }).ok() &&
            ToColour(value, c).ok() && qt::ResolveColour(c, chart_.palette(), shown).ok())
            return shown;
    }
    return {};
}

void PropertyPanel::refresh() {
    // Setting a check mark, text or icon emits itemChanged at once. Without this flag,
    // OnItemChanged would take the filling for edits and write the values back to the control.
    filling_ = true;
    // Read once before the rows, as every colour row is compared with it. A change of Color_Fondo
    // can therefore alter the flags of the other colours, which is why all rows are filled again.
    const QColor background = Background();
    for (Row& row : rows_) {
        Variant value;
        const Status s = chart_.call([&](XeltGraf& c) { return Invoke(c, row.get->dispid, MemberKind::PropertyGet, {}, value); });
        // A property that cannot be read keeps its former text, is reported, and does not stop the
        // rows after it.
        if (s.ok()) ShowValue(row, value, background);
        else emit failed(QStringLiteral("%1: %2").arg(QString::fromStdString(row.get->name), Described(s)));
    }
    filling_ = false;
}

void PropertyPanel::ShowValue(Row& row, const Variant& value, const QColor& background) {
    QTreeWidgetItem* item = row.item;
    switch (row.get->result) {
    case VarType::Boolean: {
        // Kept in the row so that OnItemChanged can tell a real toggle from other changes to the
        // cell. A value that is not a Boolean shows as false.
        row.on = std::holds_alternative<Boolean>(value) && std::get<Boolean>(value).IsTrue();
        item->setCheckState(1, row.on ? Qt::Checked : Qt::Unchecked);
        item->setText(1, row.on ? QStringLiteral("Verdadero") : QStringLiteral("Falso"));
        break;
    }
    case VarType::Colour: {
        Colour c = 0;
        if (!ToColour(value, c).ok()) break;
        QColor shown;
        // A colour that cannot be resolved still shows its text, but its swatch is drawn
        // transparent and it is never flagged.
        const bool resolved = qt::ResolveColour(c, chart_.palette(), shown).ok();
        // A system colour shows its stored number, padded to eight digits, while the swatch shows
        // what it resolves to. Only the digits are put in upper case, so the 0x prefix stays as it
        // is.
        const QString text =
            IsSystemColour(c)
                ? QStringLiteral("0x%1 (del sistema)").arg(QString::number(ColourBits(c), 16).toUpper().rightJustified(8, '0'))
                : qt::QColorFrom(c).name(QColor::HexRgb).toUpper();
        item->setText(1, text);
        const bool isBackground = row.get->dispid == dispid_xeltgraf::Color_Fondo;
        item->setIcon(1, QIcon(Swatch(resolved ? shown : QColor(Qt::transparent), background,
                                      palette().color(QPalette::Text), isBackground)));
        const bool hidden = resolved && !isBackground && background.isValid() && Distance(shown, background) < kHardToSee;
        item->setToolTip(1, hidden ? QStringLiteral("%1: apenas se ve sobre Color_Fondo (%2); pulse «…» para cambiarlo")
                                         .arg(text, background.name(QColor::HexRgb).toUpper())
                                   : text);
        row.hardToSee = hidden;
        break;
    }
    case VarType::Font: {
        // A value without a font object leaves the row's text as it was, and keeps the dereference
        // below from meeting a null.
        if (!std::holds_alternative<FontRef>(value) || !std::get<FontRef>(value)) break;
        const FontObject& f = *std::get<FontRef>(value);
        QStringList parts{QString::fromStdString(f.Name), QStringLiteral("%1 pt").arg(static_cast<double>(f.Size))};
        if (f.Bold) parts << QStringLiteral("negrita");
        if (f.Italic) parts << QStringLiteral("cursiva");
        if (f.Underline) parts << QStringLiteral("subrayada");
        if (f.Strikethrough) parts << QStringLiteral("tachada");
        item->setText(1, parts.join(QStringLiteral(", ")));
        break;
    }
    // Strings such as the title, and any other type, show as the text ToText makes of them; if it
    // fails, the old text stays.
    default: {
        std::string text;
        if (ToText(value, text).ok()) item->setText(1, QString::fromStdString(text));
        break;
    }
    }
}

// Finds only properties that have a row, so a member outside the two categories gives null, just
// as an unknown name does.
QTreeWidgetItem* PropertyPanel::ItemFor(const QString& name) const {
    for (const Row& row : rows_)
        if (NamesEqual(row.get->name, name.toStdString())) return row.item;
    return nullptr;
}

QString PropertyPanel::shownValue(const QString& name) const {
    const QTreeWidgetItem* item = ItemFor(name);
    return item ? item->text(1) : QString();
}

// Only ShowValue's colour branch sets an icon, so a missing icon gives the null image for other
// rows and for unknown names alike.
QImage PropertyPanel::shownSwatch(const QString& name) const {
    const QTreeWidgetItem* item = ItemFor(name);
    return item && !item->icon(1).isNull() ? item->icon(1).pixmap(QSize(22, 14)).toImage() : QImage();
}

bool PropertyPanel::hardToSee(const QString& name) const {
    for (const Row& row : rows_)
        if (NamesEqual(row.get->name, name.toStdString())) return row.hardToSee;
    return false;
}

// Resolves the name to a dispid and then to its setter, then writes and redraws within one chart
// call. Every edit made in the panel ends up here: check boxes, text and both pickers.
Status PropertyPanel::setProperty(const QString& name, const Variant& value) {
    DispId id = 0;
    Status s = DispIdOfName(XeltGrafMembers(), name.toStdString(), id);
    const MemberInfo* set = s.ok() ? Setter(id) : nullptr;
    if (s.ok() && set == nullptr) s = Status(ErrorCode::MiembroDesconocido);
    if (s.ok()) {
        s = chart_.call([&](XeltGraf& c) -> Status {
            Variant none;
            const std::array<Variant, 1> args{value};
            // The setter's own kind is passed because a property may be written by Let or by Set;
            // `none` only fills the place of a result.
            XG_TRY(Invoke(c, id, set->kind, args, none));
            if (id == dispid_xeltgraf::Font) {
                // The surface takes a font only when the properties are read.
                qt::PropertyFile round;
                XG_TRY(c.WriteProperties(round));
                XG_TRY(c.ReadProperties(round));
            }
            return c.Dibujar();
        });
    }
    // Done after a failure too, so that an editor holding a refused value goes back to what the
    // control has. It comes before the signals, so their receivers find the rows already up to
    // date.
    refresh();
    if (!s.ok()) emit failed(QStringLiteral("%1: %2").arg(name, Described(s)));
    else emit edited(name);
    return s;
}

// Turns an edit of the value column into a write through setProperty. Colour and font rows have no
// branch here, since their values come from the dialogs.
void PropertyPanel::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (filling_ || column != 1) return;
    for (const Row& row : rows_) {
        if (row.item != item) continue;
        const QString name = QString::fromStdString(row.get->name);
        if (row.get->result == VarType::Boolean) {
            const bool on = item->checkState(1) == Qt::Checked;
            // itemChanged also arrives when only the cell's text or icon changes. Comparing with
            // the value last shown writes just the real toggles, and the refresh inside
            // setProperty then brings row.on up to date.
            if (on != row.on) (void)setProperty(name, ToBoolean(on));
        } else if (row.get->result == VarType::String) {
            (void)setProperty(name, item->text(1).toStdString());
        }
    }
}

// The dialog starts from the resolved colour. A QColor does not carry the reference to a system
// colour, so accepting the dialog unchanged still replaces such a colour with a fixed one.
void PropertyPanel::PickColour(const Row& row) {
    Variant value;
    QColor initial;
    Colour c = 0;
    if (chart_.call([&](XeltGraf& x) { return Invoke(x, row.get->dispid, MemberKind::PropertyGet, {}, value); }).ok() &&
        ToColour(value, c).ok())
        (void)qt::ResolveColour(c, chart_.palette(), initial);
    const QColor chosen = QColorDialog::getColor(initial, this, QString::fromStdString(row.get->name));
    // The dialog returns an invalid colour when it is cancelled; nothing is written then.
    if (!chosen.isValid()) return;
    (void)setProperty(QString::fromStdString(row.get->name), qt::ColourFromQColor(chosen));
}

void PropertyPanel::PickFont(const Row& row) {
    Variant value;
    // The panel's own font is the starting point when the control's cannot be read or is null.
    QFont initial = font();
    if (chart_.call([&](XeltGraf& x) { return Invoke(x, row.get->dispid, MemberKind::PropertyGet, {}, value); }).ok() &&
        std::holds_alternative<FontRef>(value) && std::get<FontRef>(value))
        initial = qt::PropertyQFontFrom(*std::get<FontRef>(value));  // its weight too, as the widget shows it
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Fuente"));
    // getFont returns a usable font even when cancelled, so only `ok` tells whether the user chose
    // one.
    if (!ok) return;
    (void)setProperty(QStringLiteral("Font"), FontRef(std::make_shared<FontObject>(qt::FontObjectFrom(chosen))));
}

}  // namespace xelt::tools
