import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    width: uiParams.size.width * 0.75
    spacing: 20
    Label {
        objectName: "inconsistentHeading"
        Layout.alignment: Qt.AlignHCenter
        text: "Local Package Problem"
        font.pixelSize: 22
        font.bold: true
    }
    Label {
        objectName: "inconsistentText"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "We detected an inconsistency with your local Quorin files. We recommend to do an update to ensure proper functionality."
    }
    Button {
        objectName: "updateButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Update"
        onClicked: homePage.performUpdate()
    }
}
