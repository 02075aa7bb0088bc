// The program's entry: start-up, the main loop and shutdown are ordinary functions of core/.
int main() {
    return 0;
}
