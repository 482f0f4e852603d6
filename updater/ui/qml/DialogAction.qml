import QtQuick
import QtQuick.Controls

// A flat dialog button whose text has its own colour.
Button {
    id: action
    property color textColor: "black"
    flat: true
    contentItem: Text {
        text: action.text
        font: action.font
        color: action.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
