#!/usr/bin/env python3
"""Watch one panel's status on the lab's broker and set its flow.

Debian 12: apt-get install python3-paho-mqtt (paho-mqtt 1.6).

    DURAVEL_MQTT_PASSWORD=secret python3 examples/mqtt_set_flow.py \
        --host broker.lab --user script --panel pump-1 --flow 12.5

Prints whether the panel is online and each status it publishes; sends one set_flow command (the
panel must run with remote control allowed), asking for the reply on a topic of its own under the
panel's reply/, and waits until the panel has written it and the pump has echoed the new flow (an
L reply among the panel's events). Exit status: 0 confirmed by the pump; 1 refused by the panel;
2 no echo within --timeout seconds; 3 the broker unreachable or refusing the connection.
"""

import argparse
import json
import os
import sys
import time
import uuid

import paho.mqtt.client as mqtt
from paho.mqtt.packettypes import PacketTypes
from paho.mqtt.properties import Properties

# The pump holds a flow to one decimal: the frame rounds what was asked to it, and the echo is
# compared as a number ("20" and "20.0" are the same flow).
HALF_A_DIGIT = 0.05 + 1e-9


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="localhost")
    parser.add_argument("--port", type=int, default=1883)
    parser.add_argument("--user")
    parser.add_argument("--panel", required=True, help="the panel's name (its --mqtt-name)")
    parser.add_argument("--flow", type=float, required=True, help="ml/min, 0 to 50")
    parser.add_argument("--pump", type=int, default=0, help="pump number, 0 to 99")
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()

    where = "%s:%d" % (args.host, args.port)
    base = "duravel/%s/" % args.panel
    command_id = str(uuid.uuid4())
    # The panel answers here as well as on reply, with our correlation data.
    reply_topic = base + "reply/" + command_id
    outcome = {"ok": None, "confirmed": False, "unreachable": None}

    def on_connect(client, userdata, flags, reason, properties):
        if reason.value >= 128:
            outcome["unreachable"] = "broker refused the connection: %s" % reason
            client.disconnect()
            return
        client.subscribe([(base + "online", 1), (base + "status", 1), (base + "events", 1), (reply_topic, 1)])
        command = {"id": command_id, "command": "set_flow", "value": args.flow, "pump": args.pump}
        asking = Properties(PacketTypes.PUBLISH)
        asking.ResponseTopic = reply_topic
        asking.CorrelationData = command_id.encode()
        client.publish(base + "command", json.dumps(command), qos=1, properties=asking)

    def on_message(client, userdata, message):
        try:
            payload = json.loads(message.payload.decode("utf-8"))
        except ValueError:
            return
        if message.topic == reply_topic:
            if getattr(message.properties, "CorrelationData", None) != command_id.encode():
                return
            outcome["ok"] = payload.get("ok") is True
            if not outcome["ok"]:
                print("refused: %s" % payload.get("error"), file=sys.stderr)
        elif message.topic == base + "online":
            print("online: %s" % payload.get("online"))
        elif message.topic == base + "status":
            print("status at %s: line=%s pump=%s pressure=%s MPa set flow=%s ml/min confirmed=%s alarms=%d%s"
                  % (payload.get("time"), payload.get("line"), payload.get("pump"), payload.get("pressure_MPa"),
                     payload.get("set_flow_ml_min"), payload.get("setpoints_confirmed"),
                     len(payload.get("alarms") or []), " (its last, at a quit)" if payload.get("quit") else ""))
        elif message.topic == base + "events":
            # The journal's own line: the pump's L reply carries the flow it now holds.
            if outcome["ok"] and payload.get("event") == "reply" and payload.get("code") == "L":
                try:
                    echoed = float(payload.get("value"))
                except (TypeError, ValueError):
                    return
                if abs(echoed - args.flow) <= HALF_A_DIGIT:
                    outcome["confirmed"] = True

    client = mqtt.Client(client_id="duravel-example-%d" % os.getpid(), protocol=mqtt.MQTTv5)
    if args.user:
        client.username_pw_set(args.user, os.environ.get("DURAVEL_MQTT_PASSWORD"))
    client.on_connect = on_connect
    client.on_message = on_message
    try:
        client.connect(args.host, args.port, keepalive=30, clean_start=True)
    except OSError as error:
        print("%s: broker unreachable: %s" % (where, error.strerror or error), file=sys.stderr)
        return 3

    deadline = time.monotonic() + args.timeout
    while (time.monotonic() < deadline and outcome["ok"] is not False and not outcome["confirmed"]
           and outcome["unreachable"] is None):
        if client.loop(timeout=0.5) not in (mqtt.MQTT_ERR_SUCCESS, mqtt.MQTT_ERR_NO_CONN) \
                and outcome["unreachable"] is None:
            outcome["unreachable"] = "connection lost"
    client.disconnect()
    if outcome["unreachable"] is not None:
        print("%s: %s" % (where, outcome["unreachable"]), file=sys.stderr)
        return 3
    if outcome["confirmed"]:
        print("flow %g ml/min confirmed by the pump" % args.flow)
        return 0
    return 1 if outcome["ok"] is False else 2


if __name__ == "__main__":
    sys.exit(main())
