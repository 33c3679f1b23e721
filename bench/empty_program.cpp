// The start of a program that does nothing: the floor of the start-up time.

int main() { return 0; }
