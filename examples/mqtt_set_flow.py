#!/usr/bin/env python3
"""Watch one panel's status on the lab's broker and set its flow.

Debian 12: apt-get install python3-paho-mqtt (paho-mqtt 1.6).

    DURAVEL_MQTT_PASSWORD=secret python3 examples/mqtt_set_flow.py \
        --host broker.lab --user script --panel pump-1 --flow 12.5

Prints each status the panel publishes; sends one set_flow command (the panel must run with
remote control allowed) and exits with 0 once the panel has written it and the pump has echoed
the new flow (an L reply among the panel's events), 1 when the panel refuses it, 2 when nothing
happens within --timeout seconds.
"""

import argparse
import json
import os
import sys
import time
import uuid

import paho.mqtt.client as mqtt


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

    base = "duravel/%s/" % args.panel
    command_id = str(uuid.uuid4())
    outcome = {"ok": None, "confirmed": False}

    def on_connect(client, userdata, flags, rc):
        if rc != 0:
            print("broker refused: %s" % mqtt.connack_string(rc), file=sys.stderr)
            sys.exit(2)
        client.subscribe([(base + "status", 1), (base + "reply", 1), (base + "events", 1)])
        command = {"id": command_id, "command": "set_flow", "value": args.flow, "pump": args.pump}
        client.publish(base + "command", json.dumps(command), qos=1)

    def on_message(client, userdata, message):
        payload = json.loads(message.payload.decode("utf-8"))
        if message.topic.endswith("/reply") and payload.get("id") == command_id:
            outcome["ok"] = payload["ok"]
            if not payload["ok"]:
                print("refused: %s" % payload.get("error"), file=sys.stderr)
        elif message.topic.endswith("/status"):
            print("status: line=%s pump=%s pressure=%s MPa set flow=%s ml/min confirmed=%s alarms=%d"
                  % (payload.get("line"), payload.get("pump"), payload.get("pressure_MPa"),
                     payload.get("set_flow_ml_min"), payload.get("setpoints_confirmed"),
                     len(payload.get("alarms") or [])))
        elif message.topic.endswith("/events"):
            # The journal's own line: the pump's L reply carries the flow it now holds.
            if (outcome["ok"] and payload["event"] == "reply" and payload["code"] == "L"
                    and payload["value"] == "%.1f" % args.flow):
                outcome["confirmed"] = True

    client = mqtt.Client(client_id="duravel-example-%d" % os.getpid(), clean_session=True)
    if args.user:
        client.username_pw_set(args.user, os.environ.get("DURAVEL_MQTT_PASSWORD"))
    client.on_connect = on_connect
    client.on_message = on_message
    client.connect(args.host, args.port, keepalive=30)

    deadline = time.monotonic() + args.timeout
    while time.monotonic() < deadline and outcome["ok"] is not False and not outcome["confirmed"]:
        client.loop(timeout=0.5)
    client.disconnect()
    if outcome["confirmed"]:
        print("flow %.1f ml/min confirmed by the pump" % args.flow)
        return 0
    return 1 if outcome["ok"] is False else 2


if __name__ == "__main__":
    sys.exit(main())
