/*
 * Answers access questions from the X connection alone: the connection given at construction, or
 * else the application's, looked up on each call.
 */
#include "platform/input/x11/X11ListenEventAccess.h"

#include "platform/input/x11/ApplicationX11Connection.h"

namespace tembrel {

bool X11ListenEventAccess::preflight() const {
    return x11DisplayAnswers(connection_ ? connection_ : applicationX11Connection().connection);
}

bool X11ListenEventAccess::availableInSession() const {
    return connection_ || applicationX11Connection().connection;
}

}  // namespace tembrel
