#include "remote/mqtt_connector.h"

#include <QtGlobal>
#include <cstring>

// The module's one entry. The program that loads it must be the version it was built with: the
// two share the transport's class.
extern "C" Q_DECL_EXPORT MqttConnector* duravel_mqtt_connector(const char* version)
{
    return std::strcmp(version, DURAVEL_VERSION) == 0 ? &mqttconnector::linked() : nullptr;
}
