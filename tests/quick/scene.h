// A QML scene for the Qt Quick tests: a QQuickView showing a document given
// as text, the chart item found in it, frames on request and the window's
// picture.
#pragma once

#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "quick/xeltgraf_item.h"

namespace xelt::quick::test {

// Runs the event loop until `done` holds, at most `ms` milliseconds; whether
// it held. (QTest's QTRY_ macros report to QTest, not to GoogleTest.)
template <class F>
bool WaitUntil(F done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class Scene {
public:
    // `qml` is a whole document; its root is the view's root item.
    explicit Scene(const QByteArray& qml) {
        // The module as the build tree holds it.
        view.engine()->addImportPath(QStringLiteral(XELT_QML_IMPORT_DIR));
        QQmlComponent component(view.engine());
        component.setData(qml, QUrl(QStringLiteral("file:///escena.qml")));
        root = component.create();
        if (root == nullptr) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        view.setContent(QUrl(), &component, root);
        view.show();
        view.requestActivate();
        if (!QTest::qWaitForWindowActive(&view)) ADD_FAILURE() << "the window was never active";
    }

    bool ok() const { return root != nullptr; }

    // The first chart of the scene, or the one of that objectName.
    XeltGrafItem* chart(const char* name = nullptr) const {
        if (root == nullptr) return nullptr;
        if (name == nullptr) {
            if (auto* self = qobject_cast<XeltGrafItem*>(root)) return self;
            return root->findChild<XeltGrafItem*>();
        }
        return root->findChild<XeltGrafItem*>(QString::fromLatin1(name));
    }

    // One frame: what is due is polished (drawn), synchronised and
    // rendered; the window's picture at its device pixels.
    QImage Frame() { return view.grabWindow().convertToFormat(QImage::Format_RGB32); }

    QQuickView view;
    QObject* root = nullptr;
};

}  // namespace xelt::quick::test
