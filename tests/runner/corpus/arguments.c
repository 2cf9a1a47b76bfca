/* args: one "two words" 7 */
/* The program's arguments, and main's result as the exit status */
int main(int argc, char **argv) {
    int i;
    for (i = 1; i < argc; i++)
        printf("%d <%s> %d\n", i, argv[i], (int)strlen(argv[i]));
    printf("%d\n", argv[argc] == 0);
    return argc * 10 + atoi(argv[3]);
}
