import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: uiParams.size.width
    height: uiParams.size.height
    visible: true
    title: homePage.title

    header: ToolBar {
        implicitHeight: 48
        background: Rectangle { color: "#757575" }
        Label {
            objectName: "appBarTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "Quorin Updater"
            color: "white"
            font.pixelSize: 20
        }
    }

    HomePage {
        anchors.fill: parent
    }
}
