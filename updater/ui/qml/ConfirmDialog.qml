import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Asks whether the simulator has been shut down; closing it any other way means no.
Dialog {
    id: dialog
    objectName: "confirmDialog"
    title: "Alert"
    modal: true
    anchors.centerIn: Overlay.overlay

    Label {
        objectName: "confirmText"
        text: "Please confirm that X-Plane has been shut down"
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogAction {
            objectName: "cancelButton"
            text: "Cancel"
            textColor: "#d32f2f"
            Layout.bottomMargin: 8
            onClicked: homePage.answerConfirmation(false)
        }
        DialogAction {
            objectName: "confirmButton"
            text: "Confirm"
            textColor: "#1976d2"
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            onClicked: homePage.answerConfirmation(true)
        }
    }

    onClosed: {
        if (homePage.confirmationOpen)
            homePage.answerConfirmation(false)
    }

    Connections {
        target: homePage
        function onConfirmationOpenChanged() {
            if (homePage.confirmationOpen)
                dialog.open()
            else
                dialog.close()
        }
    }
}
