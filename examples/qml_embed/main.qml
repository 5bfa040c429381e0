// A Qt Quick window with the chart bound to a ListModel and the controls
// that edit the model: the chart follows each change by itself.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import XeltGraficos

ApplicationWindow {
    id: ventana
    width: 640
    height: 520
    visible: true
    title: "XeltGráficos en Qt Quick"

    property alias grafico: grafico

    ListModel {
        id: ventas
        ListElement { nombre: "Enero"; valor: 120 }
        ListElement { nombre: "Febrero"; valor: 340.5 }
        ListElement { nombre: "Marzo"; valor: 220; color1: "#FFFF00"; color2: "#FF0000" }
        ListElement { nombre: "Abril"; valor: 90 }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8

        XeltGraf {
            id: grafico
            Layout.fillWidth: true
            Layout.fillHeight: true
            titulo: "Ventas del primer semestre"
            mostrarMedia: media.checked
            colorMedia: "#C00000"
            graficoBarras: !lineas.checked
            datos: ventas
            onColumnClicked: (i) => { if (i >= 0) { fila.currentIndex = i } }
            onFailed: (evento, codigo, descripcion) => estado.text = evento + ": error " + codigo + ": " + descripcion
            onWarning: (mensaje) => estado.text = mensaje
        }

        RowLayout {
            ComboBox {
                id: fila
                model: ventas
                textRole: "nombre"
                Layout.preferredWidth: 140
            }
            SpinBox {
                id: cantidad
                from: 0
                to: 100000
                editable: true
                value: 100
            }
            Button {
                text: "Cambiar"
                onClicked: if (fila.currentIndex >= 0) ventas.setProperty(fila.currentIndex, "valor", cantidad.value)
            }
            TextField {
                id: nombre
                placeholderText: "Mes"
                Layout.fillWidth: true
            }
            Button {
                text: "Añadir"
                onClicked: ventas.append({ nombre: nombre.text || "Mes " + (ventas.count + 1), valor: cantidad.value })
            }
            Button {
                text: "Quitar"
                enabled: fila.currentIndex >= 0
                onClicked: ventas.remove(fila.currentIndex)
            }
        }

        RowLayout {
            CheckBox { id: media; text: "Media"; checked: true }
            Switch { id: lineas; text: "Líneas" }
            Label {
                id: estado
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: "Clic derecho sobre el gráfico: tipo de gráfico"
            }
        }
    }
}
