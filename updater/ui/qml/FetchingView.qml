import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    spacing: 16
    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        running: parent.visible
    }
    Label {
        objectName: "fetchingText"
        Layout.alignment: Qt.AlignHCenter
        text: "Fetching data.."
    }
}
