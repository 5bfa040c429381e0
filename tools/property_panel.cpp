// The property panel: rows built from the interface's type information,
// values read and written through Invoke.
#include "tools/property_panel.h"

#include <array>

#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QPixmap>
#include <QToolButton>

#include "chart/automation.h"
#include "qt/property_file.h"
#include "qt/system_colours.h"

namespace xelt::tools {

namespace {

// The length is passed because a string_view need not end in a zero byte.
QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString Described(const Status& s) { return QStringLiteral("%1 (error %2)").arg(FromUtf8(s.description())).arg(s.number()); }

// A property's getter and setter are separate table entries under one dispid, so this takes the
// first Let or Set entry with that id. Null means the property can only be read; the entry's kind
// tells setProperty which form to invoke.
const MemberInfo* Setter(DispId id) {
    for (const MemberInfo& m : XeltGrafMembers())
        if (m.dispid == id && (m.kind == MemberKind::PropertyLet || m.kind == MemberKind::PropertySet)) return &m;
    return nullptr;
}

QFont ToQFont(const FontObject& f) {
    QFont q(QString::fromStdString(f.Name));
    // QFont wants a point size above zero, so a font with size 0 or less is shown at 8.25.
    q.setPointSizeF(f.Size > 0 ? f.Size : 8.25);
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setStrikeOut(f.Strikethrough);
    q.setUnderline(f.Underline);
    return q;
}

}  // namespace

PropertyPanel::PropertyPanel(qt::XeltGrafWidget& chart, QWidget* parent) : QTreeWidget(parent), chart_(chart) {
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Propiedad"), QStringLiteral("Valor"), QString()});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setRootIsDecorated(true);
    // Build runs before itemChanged is connected because it fills items without setting filling_;
    // connected earlier, each new label would reach OnItemChanged. refresh() comes last, as it
    // needs the rows and raises the guard itself.
    Build();
    connect(this, &QTreeWidget::itemChanged, this, &PropertyPanel::OnItemChanged);
    // Activating a row opens the same dialog as its button; rows of other types fall through both
    // tests and do nothing.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        for (const Row& row : rows_) {
            if (row.item != item) continue;
            if (row.get->result == VarType::Colour) PickColour(row);
            if (row.get->result == VarType::Font) PickFont(row);
        }
    });
    refresh();
}

void PropertyPanel::Build() {
    // Categories in a fixed order, the properties in slot order inside each.
    for (const char* category : {"Apariencia", "Fuente"}) {
        auto* group = new QTreeWidgetItem(this, {QString::fromUtf8(category)});
        // Enabled only: a heading can be neither selected nor edited, and it is not in rows_.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        for (const MemberInfo& m : XeltGrafMembers()) {
            // A property in neither category gets no row, though setProperty can still set it by
            // name.
            if (m.kind != MemberKind::PropertyGet || m.category != category) continue;
            auto* item = new QTreeWidgetItem(group, {QString::fromStdString(m.name)});
            item->setData(0, Qt::UserRole, QString::fromStdString(m.name));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only Boolean and String values are changed in the row itself; colours and fonts go
            // through their dialogs, and other types are just shown.
            if (m.result == VarType::Boolean) flags |= Qt::ItemIsUserCheckable;
            if (m.result == VarType::String) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            rows_.push_back({&m, item});
            if (m.result == VarType::Colour || m.result == VarType::Font) {
                auto* pick = new QToolButton(this);
                pick->setText(QStringLiteral("…"));
                pick->setToolTip(m.result == VarType::Colour ? QStringLiteral("Elegir el color")
                                                             : QStringLiteral("Elegir la fuente"));
                // The lambda keeps a copy, since later push_backs may move the elements of rows_
                // and leave a reference dangling.
                const Row row = rows_.back();
                connect(pick, &QToolButton::clicked, this, [this, row] {
                    if (row.get->result == VarType::Colour) PickColour(row);
                    else PickFont(row);
                });
                setItemWidget(item, 2, pick);
            }
        }
    }
    expandAll();
}

void PropertyPanel::refresh() {
    // Setting text, icon or check state emits itemChanged at once; without this flag OnItemChanged
    // would take the refresh for a user's edit and write values back.
    filling_ = true;
    for (const Row& row : rows_) {
        Variant value;
        const Status s = chart_.call([&](XeltGraf& c) { return Invoke(c, row.get->dispid, MemberKind::PropertyGet, {}, value); });
        // A property that cannot be read keeps its former text, and the remaining rows are still
        // filled.
        if (s.ok()) ShowValue(row, value);
        else emit failed(QStringLiteral("%1: %2").arg(QString::fromStdString(row.get->name), Described(s)));
    }
    filling_ = false;
}

void PropertyPanel::ShowValue(const Row& row, const Variant& value) {
    QTreeWidgetItem* item = row.item;
    switch (row.get->result) {
    case VarType::Boolean: {
        // A value that does not hold a Boolean is shown as unchecked and Falso.
        const bool on = std::holds_alternative<Boolean>(value) && std::get<Boolean>(value).IsTrue();
        item->setCheckState(1, on ? Qt::Checked : Qt::Unchecked);
        // OnItemChanged compares against this exact word to know the state last shown, so the two
        // must change together.
        item->setText(1, on ? QStringLiteral("Verdadero") : QStringLiteral("Falso"));
        break;
    }
    case VarType::Colour: {
        Colour c = 0;
        if (!ToColour(value, c).ok()) break;
        QColor shown;
        const bool resolved = qt::ResolveColour(c, chart_.palette(), shown).ok();
        // Red is in the low byte: c = 0xFF8000 gives red 0x00, green 0x80, blue 0xFF, shown as
        // #0080FF. A system colour is shown by its own bits, padded to eight hex digits, while the
        // swatch has the colour it resolves to in the chart's palette.
        const QString text =
            IsSystemColour(c)
                ? QStringLiteral("0x%1 (del sistema)").arg(QString::number(ColourBits(c), 16).toUpper().rightJustified(8, '0'))
                : QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF).name(QColor::HexRgb).toUpper();
        item->setText(1, text);
        QPixmap swatch(12, 12);
        swatch.fill(resolved ? shown : QColor(Qt::transparent));
        item->setIcon(1, QIcon(swatch));
        break;
    }
    case VarType::Font: {
        // An empty FontRef is ruled out before it is dereferenced; the row then keeps its text.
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
    default: {
        std::string text;
        if (ToText(value, text).ok()) item->setText(1, QString::fromStdString(text));
        break;
    }
    }
}

QTreeWidgetItem* PropertyPanel::ItemFor(const QString& name) const {
    for (const Row& row : rows_)
        if (NamesEqual(row.get->name, name.toStdString())) return row.item;
    return nullptr;
}

QString PropertyPanel::shownValue(const QString& name) const {
    const QTreeWidgetItem* item = ItemFor(name);
    return item ? item->text(1) : QString();
}

// Every edit in the panel ends here: find the id and its setter, invoke it, redraw the chart, then
// read all rows back.
Status PropertyPanel::setProperty(const QString& name, const Variant& value) {
    DispId id = 0;
    Status s = DispIdOfName(XeltGrafMembers(), name.toStdString(), id);
    const MemberInfo* set = s.ok() ? Setter(id) : nullptr;
    // The name exists but has no setter, so a read-only property fails like an unknown member.
    if (s.ok() && set == nullptr) s = Status(ErrorCode::MiembroDesconocido);
    if (s.ok()) {
        s = chart_.call([&](XeltGraf& c) -> Status {
            Variant none;
            const std::array<Variant, 1> args{value};
            XG_TRY(Invoke(c, id, set->kind, args, none));
            if (id == dispid_xeltgraf::Font) {
                // The surface takes a font only when the properties are read.
                qt::PropertyFile round;
                XG_TRY(c.WriteProperties(round));
                XG_TRY(c.ReadProperties(round));
            }
            // A drawing that fails makes setProperty fail too, although the value has been set by
            // then.
            return c.Dibujar();
        });
    }
    // Done after a failure as well, so that text or a check mark the chart refused gives way to
    // the value it really has.
    refresh();
    if (!s.ok()) emit failed(QStringLiteral("%1: %2").arg(name, Described(s)));
    return s;
}

void PropertyPanel::OnItemChanged(QTreeWidgetItem* item, int column) {
    // Skips the panel's own updates and changes outside the value column.
    if (filling_ || column != 1) return;
    for (const Row& row : rows_) {
        if (row.item != item) continue;
        const QString name = QString::fromStdString(row.get->name);
        if (row.get->result == VarType::Boolean) {
            const bool on = item->checkState(1) == Qt::Checked;
            // itemChanged does not say whether text or check changed, so the check is compared
            // with the text still showing the old value: a fresh check beside Falso differs and is
            // written; once refresh() has made them agree, nothing is.
            if (on != (item->text(1) == QStringLiteral("Verdadero"))) (void)setProperty(name, ToBoolean(on));
        } else if (row.get->result == VarType::String) {
            (void)setProperty(name, item->text(1).toStdString());
        }
    }
}

void PropertyPanel::PickColour(const Row& row) {
    Variant value;
    QColor initial;
    Colour c = 0;
    // If the value cannot be read or resolved, the dialog still opens, without the current colour.
    if (chart_.call([&](XeltGraf& x) { return Invoke(x, row.get->dispid, MemberKind::PropertyGet, {}, value); }).ok() &&
        ToColour(value, c).ok())
        (void)qt::ResolveColour(c, chart_.palette(), initial);
    const QColor chosen = QColorDialog::getColor(initial, this, QString::fromStdString(row.get->name));
    // Cancelling returns an invalid colour, and the property is left alone.
    if (!chosen.isValid()) return;
    (void)setProperty(QString::fromStdString(row.get->name), qt::ColourFromQColor(chosen));
}

void PropertyPanel::PickFont(const Row& row) {
    Variant value;
    QFont initial = font();
    if (chart_.call([&](XeltGraf& x) { return Invoke(x, row.get->dispid, MemberKind::PropertyGet, {}, value); }).ok() &&
        std::holds_alternative<FontRef>(value) && std::get<FontRef>(value))
        initial = ToQFont(*std::get<FontRef>(value));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Fuente"));
    if (!ok) return;
    // A new object is filled, not the one behind the FontRef just read, which may be shared.
    auto f = std::make_shared<FontObject>();
    f->Name = chosen.family().toStdString();
    // pointSizeF() is -1 for a font sized in pixels; 8.25 stands in, as in ToQFont.
    f->Size = static_cast<Single>(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 8.25);
    f->Bold = chosen.bold();
    f->Italic = chosen.italic();
    f->Strikethrough = chosen.strikeOut();
    f->Underline = chosen.underline();
    // Only two weights are written, so a light font is stored as 400 and a demi-bold one, which Qt
    // counts as bold, as 700.
    f->Weight = static_cast<std::int16_t>(chosen.bold() ? 700 : 400);
    (void)setProperty(QStringLiteral("Font"), FontRef(std::move(f)));
}

}  // namespace xelt::tools
