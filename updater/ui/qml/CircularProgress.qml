import QtQuick
import QtQuick.Shapes

// A determinate ring: `value` from 0 to 1 of a full turn, starting at the top.
Item {
    id: root
    property real value: 0
    property real thickness: 6
    property color trackColor: "#e0e0e0"
    property color barColor: "#616161"

    implicitWidth: 64
    implicitHeight: 64

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: root.trackColor
            strokeWidth: root.thickness
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - root.thickness
                radiusY: root.height / 2 - root.thickness
                startAngle: -90
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.barColor
            strokeWidth: root.thickness
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - root.thickness
                radiusY: root.height / 2 - root.thickness
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, root.value))
            }
        }
    }
}
