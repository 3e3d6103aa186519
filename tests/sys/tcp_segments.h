// What the kernel counted for a TCP connection: the segments with data it received. A reply of
// many frames written in one send arrives as one segment on loopback, one written a frame at a
// time as one segment a frame.
#pragma once

// -1 when the socket is no TCP connection or the kernel does not count them.
long TcpDataSegmentsIn(int socket);
