import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    spacing: 10
    Label {
        objectName: "updateAvailableHeading"
        Layout.alignment: Qt.AlignHCenter
        text: "An update is available!"
        font.pixelSize: 22
        font.bold: true
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 32
        Label {
            objectName: "availableVersionText"
            text: homePage.availableVersionText
        }
        Label {
            objectName: "localVersionText"
            text: homePage.localVersionText
        }
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: uiParams.size.height * 0.3
        spacing: 4
        Label {
            text: "Changelog:"
            font.bold: true
        }
        Rectangle {
            Layout.preferredWidth: uiParams.size.width * 0.75
            Layout.fillHeight: true
            radius: 8
            border.color: "#9e9e9e"
            border.width: 1
            color: "transparent"
            ScrollView {
                id: changeLogScroll
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                Label {
                    objectName: "changeLogText"
                    width: changeLogScroll.availableWidth
                    wrapMode: Text.Wrap
                    text: homePage.changeLog
                }
            }
        }
    }
    Button {
        objectName: "updateNowButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Update now"
        onClicked: homePage.performUpdate()
    }
    Label {
        objectName: "proTipText"
        Layout.alignment: Qt.AlignHCenter
        text: "Pro tip: Please make sure that X-Plane is not running before updating."
        font.italic: true
    }
}
