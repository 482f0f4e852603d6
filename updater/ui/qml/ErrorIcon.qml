import QtQuick

// A red disc with an exclamation mark.
Rectangle {
    implicitWidth: 48
    implicitHeight: 48
    radius: width / 2
    color: "#d32f2f"
    Text {
        anchors.centerIn: parent
        text: "!"
        color: "white"
        font.pixelSize: parent.height * 0.7
        font.bold: true
    }
}
