/* Points r at the char array n, then declares n as a double function; main takes sizeof n. */
char n[8];
char *r = n;
double n(double);
int main(void) {
    sizeof n;
    return 0;
}
