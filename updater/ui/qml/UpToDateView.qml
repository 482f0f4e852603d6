import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    spacing: 24
    Label {
        objectName: "upToDateHeading"
        Layout.alignment: Qt.AlignHCenter
        text: "Your Quorin version is up-to-date!"
        font.pixelSize: 22
        font.bold: true
    }
    Button {
        objectName: "updateAnywayButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Update anyway"
        onClicked: homePage.performUpdate()
    }
}
