<?php
// Router of the test web server (PHP's built-in server, started by
// scripts/services/start). It answers the decoding service's endpoint and a
// few probes for the HTTP tests, and serves the files of the document root
// as they are: the update server's version text, and whatever the tests
// place there. Nothing under the document root is ever run as PHP.

$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH) ?? '/';

// The order-data decoding service: the POST field "data" holds a
// PHP-serialised value; the reply is that value as JSON.
function decoded_order_data() {
    $value = unserialize($_POST['data'] ?? '', ['allowed_classes' => false]);
    return json_encode($value);
}

function decode_order_data() {
    header('Content-Type: application/json');
    echo decoded_order_data();
}

if (preg_match('#^/test/delay/(\d+)/unserialize\.php$#', $path, $delay)) {
    // The decoding service answering after the milliseconds in the path (at
    // most two minutes). Spaces, which JSON allows before a value, trickle
    // out meanwhile: writing to a client that has given up ends the script,
    // so a cancelled request does not hold one of the server's workers.
    header('Content-Type: application/json');
    $until = microtime(true) + min((int)$delay[1], 120000) / 1000;
    while (microtime(true) < $until) {
        echo ' ';
        flush();
        usleep(50000);
    }
    echo decoded_order_data();
    return true;
}

if (preg_match('#^/test/slow/(\d+)/(.+)$#', $path, $slow)) {
    // A file of the document root served after the milliseconds in the path
    // (at most two minutes): an update server that is slow to answer.
    usleep(min((int)$slow[1], 120000) * 1000);
    $file = realpath($_SERVER['DOCUMENT_ROOT'] . '/' . $slow[2]);
    if ($file === false || !str_starts_with($file, realpath($_SERVER['DOCUMENT_ROOT']) . '/')) {
        http_response_code(404);
        return true;
    }
    readfile($file);
    return true;
}

if (str_starts_with($path, '/test/request')) {
    // The request as received: its request line, its header lines in their
    // order (the server joins repeated names with ", "), an empty line, then
    // the body. Any path under /test/request, query included.
    echo $_SERVER['REQUEST_METHOD'], ' ', $_SERVER['REQUEST_URI'], ' ',
        $_SERVER['SERVER_PROTOCOL'], "\r\n";
    foreach (getallheaders() as $name => $value) {
        echo $name, ': ', $value, "\r\n";
    }
    echo "\r\n", file_get_contents('php://input');
    return true;
}

switch ($path) {
case '/unserialize.php':
    decode_order_data();
    return true;

case '/test/slow/unserialize.php':
    // The decoding service answering after 200 ms (the lookup benchmark).
    usleep(200000);
    decode_order_data();
    return true;

case '/test/broken/unserialize.php':
    // The decoding service failing with a JSON body all the same.
    http_response_code(500);
    header('Content-Type: application/json');
    echo '[]';
    return true;

case '/test/set-cookies':
    header('Set-Cookie: a=1; path=/', false);
    header('Set-Cookie: b=2', false);
    echo 'cookies set';
    return true;

case '/test/bytes':
    // ?size=N: N bytes, byte i being (i * 31 + 7) % 256 (zero bytes included).
    $size = max(0, min((int)($_GET['size'] ?? 0), 64 << 20));
    header('Content-Type: application/octet-stream');
    if (isset($_GET['unsized'])) {
        // &unsized=1: no Content-Length announces them; they come in pieces
        // until the connection closes, and stop when the client has gone.
        $period = '';
        for ($i = 0; $i < 256; $i++) {
            $period .= chr(($i * 31 + 7) % 256);
        }
        $piece = str_repeat($period, 256);
        for ($sent = 0; $sent < $size; $sent += strlen($piece)) {
            echo substr($piece, 0, $size - $sent);
            flush();
        }
        return true;
    }
    header('Content-Length: ' . $size);
    $body = '';
    for ($i = 0; $i < $size; $i++) {
        $body .= chr(($i * 31 + 7) % 256);
    }
    echo $body;
    return true;

case '/test/large-headers':
    // ?size=N: header lines of about N bytes in all, then the body "ok".
    $size = max(0, min((int)($_GET['size'] ?? 0), 8 << 20));
    $filler = str_repeat('x', 1000);
    for ($i = 0; $i * 1024 < $size; $i++) {
        header(sprintf('X-Xinghe-Filler-%05d: %s', $i, $filler));
    }
    echo 'ok';
    return true;

case '/test/redirect':
    // ?to=<path>: a 302 to that path on this server.
    header('Location: ' . ($_GET['to'] ?? '/'), true, 302);
    echo 'moved';
    return true;

case '/test/headers':
    // A header of its own, and the request's X-Xinghe-Request header as body.
    header('X-Xinghe-Probe: yes');
    $headers = array_change_key_case(getallheaders(), CASE_LOWER);
    echo $headers['x-xinghe-request'] ?? '';
    return true;

case '/test/echo':
    // The method, a line break, then the request body.
    echo $_SERVER['REQUEST_METHOD'], "\n", file_get_contents('php://input');
    return true;

case '/test/cookie':
    setcookie('xinghe_probe', 'yes', ['path' => '/']);
    echo 'cookie set';
    return true;
}

$root = realpath($_SERVER['DOCUMENT_ROOT']);
$file = realpath($root . $path);
if ($file !== false && is_file($file) && str_starts_with($file, $root . '/')) {
    header('Content-Type: text/plain');
    header('Content-Length: ' . filesize($file));
    readfile($file);
    return true;
}
http_response_code(404);
header('Content-Type: text/html');
echo "<html><body><h1>404 Not Found</h1></body></html>\n";
return true;
