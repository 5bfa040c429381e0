// The bar: a word-wrapped label beside a close button, in the palette's
// tooltip colours so that it stands apart from the window; its accessible
// interface comes from a factory that gives it the alert role.
#include "tools/ver/warning_banner.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

namespace xelt::tools {

namespace {

// Qt asks the factory about each object that needs an interface; null for anything but a banner
// lets Qt go on to its other factories.
QAccessibleInterface* BannerFactory(const QString&, QObject* object) {
    if (auto* banner = qobject_cast<WarningBanner*>(object)) return new QAccessibleWidget(banner, QAccessible::AlertMessage);
    return nullptr;
}

}  // namespace

WarningBanner::WarningBanner(QWidget* parent) : QFrame(parent) {
    // A static local is initialised once, so the factory is registered with the first banner and
    // not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(&BannerFactory);
        return true;
    }();
    (void)installed;

    setObjectName(QStringLiteral("avisos"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAccessibleName(QStringLiteral("Avisos del gráfico"));

    label_ = new QLabel(this);
    label_->setWordWrap(true);
    // Plain text keeps a "<" or "&" in a warning from being read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label_->setForegroundRole(QPalette::ToolTipText);
    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setText(QStringLiteral("Cerrar"));
    close_->setToolTip(QStringLiteral("Cierra los avisos (siguen en la barra de estado)"));
    close_->setAccessibleName(QStringLiteral("Cerrar los avisos"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    row->addWidget(label_, 1);
    row->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, [this] {
        // Kept without figures, so that setWarnings() knows the same warnings again when only
        // their numbers differ.
        closedKinds_ = Kinds(warnings_);
        hide();
        emit dismissed();
    });
    hide();
}

// Each number, with its separators, becomes one "#": "1.200 columnas" and "950 columnas" both give
// "# columnas", and "800x600" gives "#x#".
QStringList WarningBanner::Kinds(const QStringList& warnings) {
    static const QRegularExpression figures(QStringLiteral("[0-9]+([.,][0-9]+)*"));
    QStringList kinds;
    for (QString w : warnings) kinds << w.replace(figures, QStringLiteral("#"));
    return kinds;
}

void WarningBanner::setWarnings(const QStringList& warnings) {
    const bool changed = warnings != warnings_;
    warnings_ = warnings;
    label_->setText(text());
    setAccessibleDescription(text());
    // Once the warnings are gone the user's closing is forgotten, so the same ones coming back
    // later open the bar.
    if (warnings.isEmpty()) {
        closedKinds_.clear();
        hide();
        return;
    }
    const QStringList kinds = Kinds(warnings);
    // A subset is enough: after closing A and B, A alone stays closed, while A with C opens the
    // bar.
    const bool stayClosed = !closedKinds_.isEmpty() &&
                            std::all_of(kinds.cbegin(), kinds.cend(), [&](const QString& k) { return closedKinds_.contains(k); });
    if (stayClosed) return;
    closedKinds_.clear();
    // isHidden() tells whether the bar itself was hidden, even while its window is not yet on
    // screen.
    const bool wasShown = !isHidden();
    show();
    if (changed || !wasShown) Announce();
}

// Forgetting the closed kinds first lets the next setWarnings() announce changes instead of
// returning early.
void WarningBanner::reopen() {
    closedKinds_.clear();
    if (warnings_.isEmpty()) return;
    show();
    Announce();
}

QString WarningBanner::text() const { return warnings_.join(QLatin1Char('\n')); }

void WarningBanner::Announce() {
    QAccessibleEvent description(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace xelt::tools
