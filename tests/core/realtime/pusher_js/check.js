// Connects the Pusher channels JavaScript client to the test kit's realtime server and reports on
// stdout, one line each: "conectado <socket id>", "suscripto <socket id>", "evento <codigo>". The
// test program drives the server (events, a dropped connection) and reads these lines.
// Arguments: ws port, authorisation URL, app key, bearer token, channel.
'use strict';
const Pusher = require('pusher-js');

const [wsPort, authUrl, key, token, channelName] = process.argv.slice(2);
const pusher = new Pusher(key, {
  wsHost: '127.0.0.1',
  wsPort: Number(wsPort),
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  cluster: 'local',
  activityTimeout: 1000, // pings after a second of silence
  pongTimeout: 5000,
  channelAuthorization: {endpoint: authUrl, transport: 'ajax', headers: {Authorization: 'Bearer ' + token}},
});

pusher.connection.bind('connected', () => console.log('conectado ' + pusher.connection.socket_id));
const channel = pusher.subscribe(channelName);
channel.bind('pusher:subscription_succeeded', () => console.log('suscripto ' + pusher.connection.socket_id));
channel.bind('pusher:subscription_error', (e) => console.log('error ' + JSON.stringify(e)));
channel.bind('codigo.escaneado', (data) => console.log('evento ' + data.codigo));
process.stdin.on('data', () => {
  pusher.disconnect();
  process.exit(0);
});
setTimeout(() => process.exit(3), 60000);
