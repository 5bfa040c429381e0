// The Qt Designer plugin: puts XeltGrafWidget in Designer's widget box
// (group "XeltGráficos") and makes the placed chart fit for editing (see
// design_mode.h). Forms loaded with QUiLoader find it on the plugin path.
#pragma once

#include <QObject>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class QDesignerFormEditorInterface;

namespace xelt::designer {

class XeltGrafPlugin final : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QDesignerCustomWidgetInterface_iid)
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit XeltGrafPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    // A chart; inside Designer (once initialize() had its editor) it also
    // shows sample columns and keeps its pointer handling for the preview.
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return initialized_; }
    // Designer hands its editor here; a form loader may hand none.
    void initialize(QDesignerFormEditorInterface* core) override;
    // The placed chart: 579 x 450, with the two properties whose names moc
    // cannot take stored as dynamic ones.
    QString domXml() const override;

private:
    bool initialized_ = false;
    QDesignerFormEditorInterface* core_ = nullptr;
};

}  // namespace xelt::designer
